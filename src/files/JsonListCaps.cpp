#include "files/JsonListCaps.h"

#include <cstdint>
#include <map>
#include <memory>

namespace Kelmora::Services {

using Json = nlohmann::json;

namespace {

// The cap paths as a tree of member names.
struct CapNode {
    std::map<std::string, std::unique_ptr<CapNode>, std::less<>> Children;
    const JsonListCap* Cap = nullptr;

    const CapNode* Child(std::string_view key) const {
        auto it = Children.find(key);
        return it == Children.end() ? nullptr : it->second.get();
    }
};

CapNode BuildTree(std::span<const JsonListCap> caps) {
    CapNode root;
    for (const auto& cap : caps) {
        CapNode* node = &root;
        for (const auto& key : cap.Path) {
            auto& child = node->Children[key];
            if (!child) child = std::make_unique<CapNode>();
            node = child.get();
        }
        node->Cap = &cap;
    }
    return root;
}

// Whether element `index` of `total` stays under a cap of `max`.
bool Keeps(const JsonListCap& cap, size_t index, size_t total) {
    if (total <= cap.Max) return true;
    if (cap.Max == 0) return false;
    if (cap.Rule == JsonListCap::Keep::Newest) return index >= total - cap.Max;
    if (cap.Max == 1) return index == total - 1;
    // Element j of the kept ones is the nearest to j (total - 1) / (Max - 1):
    // the first and the last are always kept, Max in all. Index i is kept when
    // the first j whose pick is not before i picks i itself.
    using U = unsigned __int128;
    const U m1 = cap.Max - 1, t1 = total - 1;
    const auto pick = [&](U j) { return (2 * j * t1 + m1) / (2 * m1); };
    const U i = index;
    const U j = i == 0 ? 0 : ((2 * i - 1) * m1 + 2 * t1 - 1) / (2 * t1);
    return j <= m1 && pick(j) == i;
}

// Follows the document's containers and knows, for each value, which cap
// node it is at and whether a cap skips it. Both passes use it, so the capped
// lists are numbered the same in each.
class Tracker {
public:
    explicit Tracker(const CapNode& root) : root_(root) {}

    std::vector<size_t> Totals;  // element count of each capped list, in order of opening
    bool Counting = true;
    std::vector<JsonTrimmedList>* Trimmed = nullptr;

    // Before each value; true when the value is kept.
    bool EnterValue() {
        if (frames_.empty()) {
            current_ = &root_;
            return true;
        }
        Frame& f = frames_.back();
        const size_t index = f.Index++;
        if (!f.Node) {
            current_ = nullptr;
            return true;
        }
        current_ = f.IsArray ? f.Node->Child("*") : f.Node->Child(f.Key);
        if (f.List == NoList) return true;
        if (Counting) {
            ++Totals[f.List];
            return true;
        }
        return Keeps(*f.Node->Cap, index, Totals[f.List]);
    }

    // `live`: the container is part of the document (not inside a skipped value).
    void Open(bool isArray, bool live) {
        Frame f;
        f.IsArray = isArray;
        f.Node = current_;
        if (isArray && current_ && current_->Cap) {
            f.List = next_++;
            if (Counting) {
                Totals.push_back(0);
            } else if (live && f.List < Totals.size() && Totals[f.List] > current_->Cap->Max && Trimmed) {
                Trimmed->push_back({current_->Cap, Totals[f.List]});
            }
        }
        frames_.push_back(std::move(f));
    }
    void Close() { frames_.pop_back(); }
    void Key(const std::string& k) {
        frames_.back().Key = k;
        frames_.back().Index = 0;  // members are not counted
    }

private:
    static constexpr size_t NoList = static_cast<size_t>(-1);
    struct Frame {
        bool IsArray = false;
        const CapNode* Node = nullptr;
        std::string Key;
        size_t Index = 0;
        size_t List = NoList;
    };
    const CapNode& root_;
    const CapNode* current_ = nullptr;
    std::vector<Frame> frames_;
    size_t next_ = 0;
};

// Pass one counts the capped lists; pass two builds the document, leaving out
// what the caps skip. Skipped containers are still followed (skipDepth) so the
// tracker stays in step.
class Builder {
public:
    using number_integer_t = Json::number_integer_t;
    using number_unsigned_t = Json::number_unsigned_t;
    using number_float_t = Json::number_float_t;
    using string_t = Json::string_t;
    using binary_t = Json::binary_t;

    Builder(Tracker& tracker, bool build) : t_(tracker), build_(build) {}
    Json Root;

    bool null() { return Scalar(Json(nullptr)); }
    bool boolean(bool v) { return Scalar(Json(v)); }
    bool number_integer(number_integer_t v) { return Scalar(Json(v)); }
    bool number_unsigned(number_unsigned_t v) { return Scalar(Json(v)); }
    bool number_float(number_float_t v, const string_t&) { return Scalar(Json(v)); }
    bool string(string_t& v) { return Scalar(Json(std::move(v))); }
    bool binary(binary_t&) { return Scalar(Json(nullptr)); }  // JSON text has no binary values
    bool start_object(std::size_t) { return Open(Json::value_t::object); }
    bool start_array(std::size_t) { return Open(Json::value_t::array); }
    bool end_object() { return Close(); }
    bool end_array() { return Close(); }
    bool key(string_t& k) {
        t_.Key(k);
        if (build_ && skipDepth_ == 0) key_ = k;
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) {
        switch (e.id / 100) {
            case 1: throw *static_cast<const nlohmann::detail::parse_error*>(&e);
            case 2: throw *static_cast<const nlohmann::detail::invalid_iterator*>(&e);
            case 3: throw *static_cast<const nlohmann::detail::type_error*>(&e);
            case 4: throw *static_cast<const nlohmann::detail::out_of_range*>(&e);
            default: throw *static_cast<const nlohmann::detail::other_error*>(&e);
        }
    }

private:
    Tracker& t_;
    bool build_;
    int skipDepth_ = 0;
    std::string key_;
    std::vector<Json*> open_;

    // Where a new value goes; null when it is skipped.
    Json* Place(Json&& v) {
        if (open_.empty()) {
            Root = std::move(v);
            return &Root;
        }
        Json& parent = *open_.back();
        if (parent.is_array()) {
            parent.push_back(std::move(v));
            return &parent.back();
        }
        Json& slot = parent[key_];
        slot = std::move(v);
        return &slot;
    }

    bool Scalar(Json&& v) {
        const bool keep = t_.EnterValue();
        if (build_ && skipDepth_ == 0 && keep) Place(std::move(v));
        return true;
    }
    bool Open(Json::value_t type) {
        const bool keep = t_.EnterValue();  // always: the tracker follows skipped values too
        const bool live = skipDepth_ == 0 && keep;
        t_.Open(type == Json::value_t::array, live);
        if (!build_) return true;
        if (!live) {
            ++skipDepth_;
            return true;
        }
        open_.push_back(Place(Json(type)));
        return true;
    }
    bool Close() {
        t_.Close();
        if (!build_) return true;
        if (skipDepth_ > 0) --skipDepth_;
        else open_.pop_back();
        return true;
    }
};

}  // namespace

Json ParseJsonWithListCaps(std::string_view text, std::span<const JsonListCap> caps,
                           std::vector<JsonTrimmedList>& trimmed) {
    const CapNode tree = BuildTree(caps);
    Tracker tracker(tree);
    {
        Builder counter(tracker, false);
        Json::sax_parse(text.begin(), text.end(), &counter, Json::input_format_t::json, true, false);
    }
    Tracker second(tree);
    second.Totals = std::move(tracker.Totals);
    second.Counting = false;
    second.Trimmed = &trimmed;
    Builder builder(second, true);
    Json::sax_parse(text.begin(), text.end(), &builder, Json::input_format_t::json, true, false);
    return std::move(builder.Root);
}

std::string DescribeTrimmedLists(const std::vector<JsonTrimmedList>& trimmed) {
    std::string out;
    for (const auto& t : trimmed) {
        if (!out.empty()) out += ' ';
        const std::string kept = std::to_string(t.Cap->Max), total = std::to_string(t.Total);
        if (t.Cap->Rule == JsonListCap::Keep::Newest)
            out += "Kept the newest " + kept + " of " + total + " " + std::string(t.Cap->What) + ".";
        else
            out += "Kept " + kept + " of " + total + " " + std::string(t.Cap->What) + ", evenly spread.";
    }
    return out;
}

}  // namespace Kelmora::Services
