#pragma once
// Web requests as the game makes them: GET, POST and PATCH with a raw UTF-8 body and request
// headers, the reply as text (or bytes for a picture or MPEG audio download), and flags for
// a network error (no HTTP answer) and an HTTP error (an answer with status 400 or more).
//
// Requests run on the one network thread and complete on the main thread (MainThread::Drain,
// once per frame), so a routine simply waits for them:
//
//   auto request = engine::WebRequest::Post(url, body);
//   request.SetRequestHeader("Content-Type", "application/json");
//   co_await request.SendWebRequest();
//   if (!request.isNetworkError()) Read(request.text());
//
// A WebRequest is a handle: copies share one request. https URLs are verified against the
// system's certificate store. A request that gets no answer within its timeout (the setting
// client.httpTimeoutSeconds, 30 s unless set) ends as a network error, so nothing waits forever.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/async_operation.h"

namespace engine {

class WebRequest {
public:
    enum class Kind { Text, Picture, AudioMpeg };

    static WebRequest Get(std::string url);
    static WebRequest Post(std::string url, std::string body);
    static WebRequest Patch(std::string url, std::string body);
    // Downloads whose bytes the caller turns into a texture or an audio clip.
    static WebRequest GetPicture(std::string url);
    static WebRequest GetAudioMpeg(std::string url);

    WebRequest();  // an empty request that is already done, as a network error
    void SetRequestHeader(const std::string& name, const std::string& value);
    // Overrides the timeout for this request (seconds; 0 = the setting).
    void SetTimeout(double seconds);

    // Starts the request (once; later calls return the same operation).
    const AsyncOperation& SendWebRequest();
    // Stops a request in flight; it then completes as a network error ("aborted").
    void Abort();

    // Completable: `co_await request` waits for it like for its operation.
    bool isDone() const;
    void OnCompleted(std::function<void()> fn) const;

    const std::string& url() const;
    const std::string& method() const;
    Kind kind() const;
    bool isNetworkError() const;
    bool isHttpError() const;
    long responseCode() const;  // 0 without an answer
    std::string error() const;  // why it failed, "" on success
    const std::string& text() const;
    const std::vector<uint8_t>& data() const;
    std::string GetResponseHeader(const std::string& name) const;  // case-insensitive name

    struct State;

private:
    WebRequest(std::string method, std::string url, std::string body, Kind kind);
    std::shared_ptr<State> state_;
};

// Trusts one more certificate authority (PEM text) for https requests, beside the system's
// store: a private operator CA, or a test server's own certificate. False when the text is
// not a certificate.
bool TrustCertificateAuthority(const std::string& pem);

// How many requests are in flight (tests, diagnostics).
size_t WebRequestsInFlight();

}  // namespace engine
