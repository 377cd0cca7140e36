#include "lighting/canonical_json.hpp"

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace vellora::lighting {

json::Value canonical_json(const json::Value& v) {
    switch (v.kind()) {
        case json::Kind::Array: {
            std::vector<json::Value> items;
            items.reserve(v.items().size());
            for (const auto& item : v.items()) {
                items.push_back(canonical_json(item));
            }
            return json::Value::array(std::move(items));
        }
        case json::Kind::Object: {
            std::map<std::string, const json::Value*> last;
            for (const auto& [key, value] : v.members()) {
                last.insert_or_assign(key, &value);
            }
            std::vector<json::Member> members;
            members.reserve(last.size());
            for (const auto& [key, value] : last) {
                members.emplace_back(key, canonical_json(*value));
            }
            return json::Value::object(std::move(members));
        }
        default:
            return v;
    }
}

}  // namespace vellora::lighting
