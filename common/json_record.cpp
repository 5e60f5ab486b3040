#include "common/json_record.h"

#include <unordered_map>
#include <utility>

namespace sicbo::json {
namespace {

// Builds the value from the parser's events. nlohmann's own builder inserts each key of an
// ordered object with a search of the keys before it, so an object of n keys costs n * n / 2
// comparisons (a 2 MB object stalls for half a minute). Here keys are appended as they come
// and duplicates are resolved once the object ends: the first position keeps the last value,
// as the library's builder does.
class LinearBuilder {
public:
    using Members = std::vector<std::pair<const std::string, Json>>;

    bool null() { return Put(Json(nullptr)); }
    bool boolean(bool v) { return Put(Json(v)); }
    bool number_integer(Json::number_integer_t v) { return Put(Json(v)); }
    bool number_unsigned(Json::number_unsigned_t v) { return Put(Json(v)); }
    bool number_float(Json::number_float_t v, const Json::string_t&) { return Put(Json(v)); }
    bool string(Json::string_t& v) { return Put(Json(std::move(v))); }
    bool binary(Json::binary_t& v) { return Put(Json::binary(std::move(v))); }
    bool start_object(std::size_t) {
        stack_.push_back(Put(Json::object()));
        return true;
    }
    bool key(Json::string_t& k) {
        Members& members = AsMembers(*stack_.back());
        members.emplace_back(std::move(k), nullptr);
        slot_ = &members.back().second;
        return true;
    }
    bool end_object() {
        RemoveDuplicateKeys(*stack_.back());
        stack_.pop_back();
        return true;
    }
    bool start_array(std::size_t) {
        stack_.push_back(Put(Json::array()));
        return true;
    }
    bool end_array() {
        stack_.pop_back();
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) { return false; }

    Json result() { return std::move(root_); }

private:
    // The ordered object is a vector of pairs underneath; appending to it directly skips the
    // search that its insert makes.
    static Members& AsMembers(Json::object_t& object) { return static_cast<Members&>(object); }
    static Members& AsMembers(Json& object) { return AsMembers(object.get_ref<Json::object_t&>()); }

    // Places a value where the parser stands; returns where it now lives. Pointers into a
    // container stay valid while the parser is inside one of its members, since nothing is
    // added to a container until its open member has ended.
    Json* Put(Json&& v) {
        if (stack_.empty()) {
            root_ = std::move(v);
            return &root_;
        }
        Json& top = *stack_.back();
        if (top.is_array()) {
            auto& items = top.get_ref<Json::array_t&>();
            items.push_back(std::move(v));
            return &items.back();
        }
        *slot_ = std::move(v);
        return slot_;
    }

    static void RemoveDuplicateKeys(Json& object) {
        Members& members = AsMembers(object);
        if (members.size() < 2) return;
        std::unordered_map<std::string_view, size_t> first;
        first.reserve(members.size());
        bool duplicates = false;
        for (size_t i = 0; i < members.size() && !duplicates; ++i)
            duplicates = !first.emplace(members[i].first, i).second;
        if (!duplicates) return;
        Json::object_t kept;
        Members& out = AsMembers(kept);
        std::unordered_map<std::string, size_t> at;
        for (auto& [k, v] : members) {
            auto [it, fresh] = at.emplace(k, out.size());
            if (fresh) {
                out.emplace_back(k, std::move(v));
            } else {
                out[it->second].second = std::move(v);
            }
        }
        object.get_ref<Json::object_t&>().swap(kept);
    }

    Json root_;
    std::vector<Json*> stack_;
    Json* slot_ = nullptr;
};

}  // namespace

int NestingDepth(std::string_view text, int limit) {
    int depth = 0;
    int deepest = 0;
    bool inString = false;
    bool escaped = false;
    for (char c : text) {
        if (inString) {
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                inString = false;
            }
            continue;
        }
        switch (c) {
            case '"': inString = true; break;
            case '[':
            case '{':
                if (++depth > deepest) {
                    deepest = depth;
                    if (deepest > limit) return limit + 1;
                }
                break;
            case ']':
            case '}':
                if (depth > 0) --depth;
                break;
            default: break;
        }
    }
    return deepest;
}

std::optional<Json> Parse(std::string_view text, int maxDepth) {
    if (NestingDepth(text, maxDepth) > maxDepth) return std::nullopt;
    LinearBuilder builder;
    try {
        if (!Json::sax_parse(text.begin(), text.end(), &builder)) return std::nullopt;
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;
    }
    return builder.result();
}

}  // namespace sicbo::json
