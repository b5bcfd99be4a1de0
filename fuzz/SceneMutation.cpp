/*
 * Makes one random edit to a JSON document and says in words what it did. mutate has collect
 * flatten the tree into a list of nodes, then draws a kind of edit and a node that suits it. The
 * nodes point into the document itself, so their pointers must not be followed once the edit is
 * made. The randomness comes from the caller's Rng, so the same document and seed give the same
 * edit.
 */
#include "fuzz/SceneMutation.h"

#include <iterator>
#include <utility>
#include <vector>

namespace sceneMutation {
namespace {

using Json = nlohmann::json;

// A member of an object has its key set, an element of an array its index; where is the path from
// the root, such as /objects/0/name.
struct Node {
    Json* value;
    Json* parent;  // null for the root
    std::string key;
    size_t index = 0;
    std::string where;
};

void collect(Json& v, Json* parent, const std::string& key, size_t index, const std::string& where,
             std::vector<Node>& out) {
    out.push_back({&v, parent, key, index, where});
    if (v.is_object()) {
        for (auto it = v.begin(); it != v.end(); ++it) collect(*it, &v, it.key(), 0, where + "/" + it.key(), out);
    } else if (v.is_array()) {
        for (size_t i = 0; i < v.size(); ++i) collect(v[i], &v, "", i, where + "/" + std::to_string(i), out);
    }
}

Json otherType(const Json& old, Rng& rng) {
    // Huge numbers both past every range and just inside float and int range.
    static const Json kinds[] = {nullptr,       0,
                                 1.5,           -1,
                                 -2147483648.0, 1e300,
                                 3e38,          -3e38,
                                 2147483647,    2147483648.0,
                                 "x",           "",
                                 Json::array(), Json::object(),
                                 true};
    for (;;) {
        const Json& k = kinds[rng.below(std::size(kinds))];
        // Only a value equal in both type and content is drawn again, so the result can keep its
        // type: 1.5 may become 1e300.
        if (k.type() != old.type() || k != old) return k;
    }
}

bool isReference(const Json& v) {
    return v.is_string() && !v.get_ref<const std::string&>().empty() && v.get_ref<const std::string&>()[0] == '/';
}

}  // namespace

std::string mutate(Json& doc, Rng& rng) {
    std::vector<Node> nodes;
    collect(doc, nullptr, "", 0, "", nodes);
    // Picks evenly among the nodes that pass pred. The root is left out, so a predicate may follow
    // n.parent; with no match the result is null.
    auto pick = [&](auto pred) -> Node* {
        std::vector<Node*> fit;
        for (auto& n : nodes)
            if (n.parent && pred(n)) fit.push_back(&n);
        return fit.empty() ? nullptr : fit[rng.below(fit.size())];
    };
    // Cases 0 to 4 have one chance in seven, while 5 and 6 both land in the default, so references
    // are redirected twice as often.
    switch (rng.below(7)) {
        case 0: {  // delete a key
            Node* n = pick([](const Node& n) { return n.parent->is_object(); });
            if (!n) return "";
            std::string what = "delete " + n->where;
            n->parent->erase(n->key);
            return what;
        }
        case 1: {  // a value of another type
            Node* n = pick([](const Node&) { return true; });
            if (!n) return "";
            Json v = otherType(*n->value, rng);
            std::string what = "replace " + n->where + " with " + v.dump();
            *n->value = v;
            return what;
        }
        case 2: {  // shorten or empty an array
            Node* n = pick([](const Node& n) { return n.value->is_array() && !n.value->empty(); });
            if (!n) return "";
            // Below the present size, so something is dropped: an array of 3 keeps 0, 1 or 2.
            size_t keep = rng.below(n->value->size());
            n->value->get_ref<Json::array_t&>().resize(keep);
            return "shorten " + n->where + " to " + std::to_string(keep);
        }
        case 3: {  // swap two elements
            Node* n = pick([](const Node& n) { return n.value->is_array() && n.value->size() >= 2; });
            if (!n) return "";
            size_t a = rng.below(n->value->size()), b = rng.below(n->value->size());
            std::swap((*n->value)[a], (*n->value)[b]);
            return "swap " + n->where + " " + std::to_string(a) + "<->" + std::to_string(b);
        }
        case 4: {  // duplicate an object in its list (a second child or component of the same name)
            Node* n = pick([](const Node& n) { return n.value->is_object() && n.parent->is_array(); });
            if (!n) return "";
            // Copied before the insert, which shifts the array and can reallocate it under
            // n->value. The copy lands just before the original: [A, B] with index 1 becomes [A,
            // B, B].
            Json copy = *n->value;
            auto& arr = n->parent->get_ref<Json::array_t&>();
            std::string what = "duplicate " + n->where;
            arr.insert(arr.begin() + static_cast<std::ptrdiff_t>(n->index), std::move(copy));
            return what;
        }
        default: {  // a reference to the wrong place
            std::vector<std::string> refs;
            for (auto& n : nodes)
                if (isReference(*n.value)) refs.push_back(n.value->get<std::string>());
            Node* n = pick([](const Node& n) { return isReference(*n.value); });
            if (!n) return "";
            std::string old = n->value->get<std::string>();
            // The last colon splits the text: "/A/B:Slider" gives the base "/A/B" and the ending
            // ":Slider".
            size_t colon = old.rfind(':');
            std::string base = colon == std::string::npos ? old : old.substr(0, colon);
            std::string now;
            switch (rng.below(5)) {
                // refs cannot be empty here, since n is itself a reference and so is in it.
                case 0: now = refs[rng.below(refs.size())]; break;
                case 1: now = base + ":Slider"; break;
                case 2: now = base; break;
                case 3: now = "/Nowhere" + (colon == std::string::npos ? "" : old.substr(colon)); break;
                default:
                    now = colon == std::string::npos ? "/EventHandling" : "/EventHandling" + old.substr(colon);
                    break;
            }
            *n->value = now;
            return "point " + n->where + " (" + old + ") at " + now;
        }
    }
}

}  // namespace sceneMutation
