// https requests verify the server: a certificate nobody vouches for is a network error,
// the same server once its certificate is trusted answers normally.
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>

#include <utility>  // before Asio: its coroutine support needs std::exchange

#include <boost/asio.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>

#include <thread>

#include "engine/http/web_request.h"
#include "engine/main_thread.h"

namespace sicbo::testing {
namespace {

namespace net = boost::asio;
namespace ssl = net::ssl;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = net::ip::tcp;

// One test drives the whole exchange. A certificate and its key are made in memory as PEM text, a
// TLS server on a loopback port presents them from its own thread, and the same URL is requested
// twice. The certificate is handed to the engine between the two requests, so their order matters:
// trusting it earlier would leave nothing to refuse. The main thread has to drain its queue while
// it waits, because that is how a request gets completed.
struct SelfSigned {
    std::string certPem, keyPem;
};

// A throw-away certificate for "localhost".
SelfSigned MakeCertificate() {
    EVP_PKEY* key = EVP_EC_gen("P-256");
    X509* cert = X509_new();
    // Versions are stored counting from zero, so 2 means X.509 v3, the version that may carry the
    // extensions added below.
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
    // The offsets are seconds from now: valid since a minute ago, so the start is already past at
    // the first handshake, and for one hour ahead.
    X509_gmtime_adj(X509_getm_notBefore(cert), -60);
    X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
    X509_set_pubkey(cert, key);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("localhost"), -1, -1,
                               0);
    // Issuer equal to subject makes the certificate its own authority. The name belongs to the
    // certificate and is not freed separately.
    X509_set_issuer_name(cert, name);
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
    // The host name check matches "localhost" against the alternative name, and CA:TRUE lets the
    // certificate stand as an authority itself.
    for (auto [nid, value] :
         {std::pair{NID_subject_alt_name, "DNS:localhost"}, std::pair{NID_basic_constraints, "critical,CA:TRUE"}}) {
        X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
        // The certificate keeps its own copy of the extension, so the local one is freed; -1
        // appends it at the end.
        X509_add_ext(cert, ext, -1);
        X509_EXTENSION_free(ext);
    }
    // Signing comes last because the signature covers every field set above; a later change would
    // break it.
    X509_sign(cert, key, EVP_sha256());
    auto toText = [](auto write) {
        BIO* bio = BIO_new(BIO_s_mem());
        write(bio);
        char* data = nullptr;
        long n = BIO_get_mem_data(bio, &data);
        // The pointer leads into the BIO's own buffer, so the bytes are copied before the BIO is
        // freed.
        std::string out(data, static_cast<size_t>(n));
        BIO_free(bio);
        return out;
    };
    SelfSigned s;
    s.certPem = toText([&](BIO* b) { PEM_write_bio_X509(b, cert); });
    s.keyPem = toText([&](BIO* b) { PEM_write_bio_PrivateKey(b, key, nullptr, nullptr, 0, nullptr, nullptr); });
    X509_free(cert);
    EVP_PKEY_free(key);
    return s;
}

// Serves `connections` TLS connections, one request each, answering "secure hello".
class TlsServer {
public:
    TlsServer(const SelfSigned& cert, int connections) : ctx_(ssl::context::tls_server) {
        ctx_.use_certificate_chain(net::buffer(cert.certPem));
        ctx_.use_private_key(net::buffer(cert.keyPem), ssl::context::pem);
        acceptor_.open(tcp::v4());
        // Port 0 lets the system pick a free port, read back below. Listening starts before the
        // thread does, so a client may connect as soon as the constructor returns.
        acceptor_.bind({net::ip::make_address("127.0.0.1"), 0});
        acceptor_.listen();
        port = acceptor_.local_endpoint().port();
        thread_ = std::thread([this, connections] {
            for (int i = 0; i < connections; ++i) {
                beast::error_code ec;
                tcp::socket socket(ioc_);
                acceptor_.accept(socket, ec);
                if (ec) return;
                beast::ssl_stream<tcp::socket> stream(std::move(socket), ctx_);
                stream.handshake(ssl::stream_base::server, ec);
                // A failed handshake still uses up one of the connections: with 2, the refused
                // request takes the first and the trusted one the second.
                if (ec) continue;  // the client refused our certificate
                beast::flat_buffer buffer;
                http::request<http::string_body> req;
                http::read(stream, buffer, req, ec);
                if (ec) continue;
                http::response<http::string_body> res{http::status::ok, req.version()};
                res.body() = "secure hello";
                res.prepare_payload();
                http::write(stream, res, ec);
                stream.shutdown(ec);
            }
        });
    }
    ~TlsServer() {
        beast::error_code ec;
        acceptor_.close(ec);
        // The loop uses the members, so the thread must end before they are destroyed.
        if (thread_.joinable()) thread_.join();
    }
    uint16_t port = 0;

private:
    net::io_context ioc_;
    ssl::context ctx_;
    tcp::acceptor acceptor_{ioc_};
    std::thread thread_;
};

void Finish(engine::WebRequest& r) {
    for (int i = 0; i < 10000 && !r.isDone(); ++i) {
        engine::MainThread::Drain();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(r.isDone());
}

TEST(Https, OnlyATrustedCertificateIsAccepted) {
    auto cert = MakeCertificate();
    TlsServer server(cert, 2);
    const std::string url = "https://localhost:" + std::to_string(server.port) + "/hello";

    auto untrusted = engine::WebRequest::Get(url);
    untrusted.SendWebRequest();
    Finish(untrusted);
    EXPECT_TRUE(untrusted.isNetworkError());
    // The text has to mention TLS, so a plain connection failure would not pass for a refused
    // certificate.
    EXPECT_NE(untrusted.error().find("TLS"), std::string::npos) << untrusted.error();

    ASSERT_TRUE(engine::TrustCertificateAuthority(cert.certPem));
    // Text that is no certificate is turned down, and the request after it shows that the earlier
    // trust still holds.
    EXPECT_FALSE(engine::TrustCertificateAuthority("not a certificate"));
    auto trusted = engine::WebRequest::Get(url);
    trusted.SendWebRequest();
    Finish(trusted);
    ASSERT_FALSE(trusted.isNetworkError()) << trusted.error();
    EXPECT_EQ(trusted.responseCode(), 200);
    EXPECT_EQ(trusted.text(), "secure hello");
}

}  // namespace
}  // namespace sicbo::testing
