/*
 * Answers typed lookups from a map in memory and writes the whole map out after a change, with one
 * mutex held over both. Set and Remove alter the map first and then pass it to the virtual
 * Persist, which FilePreferences implements as a JSON file; its constructor fills the same map
 * from that file. The file is read once, so an edit made to it while the program runs is not
 * noticed and is overwritten by the next change.
 */
#include "app/settings/Preferences.h"

#include "app/settings/AppFolders.h"
#include "app/settings/BoundedJson.h"
#include "files/AtomicWrite.h"
#include "files/UserFolders.h"

#include <cmath>

namespace Kelmora::Services {

std::string Preferences::GetString(std::string_view key, std::string_view def) const {
    std::lock_guard lock(mutex_);
    auto it = values_.find(key);
    if (it != values_.end())
        if (auto* s = std::get_if<std::string>(&it->second)) return *s;
    return std::string(def);
}

double Preferences::GetDouble(std::string_view key, double def) const {
    std::lock_guard lock(mutex_);
    auto it = values_.find(key);
    if (it != values_.end())
        if (auto* d = std::get_if<double>(&it->second)) return *d;
    return def;
}

bool Preferences::GetBool(std::string_view key, bool def) const {
    std::lock_guard lock(mutex_);
    auto it = values_.find(key);
    if (it != values_.end())
        if (auto* b = std::get_if<bool>(&it->second)) return *b;
    return def;
}

bool Preferences::Contains(std::string_view key) const {
    std::lock_guard lock(mutex_);
    return values_.find(key) != values_.end();
}

bool Preferences::Set(std::string_view key, Value value) {
    std::lock_guard lock(mutex_);
    auto it = values_.find(key);
    // The old value is kept so that a failed write can be rolled back: an existing key gets its
    // value back, a new key is erased again.
    std::optional<Value> old;
    if (it != values_.end()) old = it->second;
    values_.insert_or_assign(std::string(key), std::move(value));
    // Persist runs under the lock, so it must not call the public methods: the mutex is not
    // recursive. Readers wait until the write ends.
    if (Persist(values_)) return true;
    if (old) values_.insert_or_assign(std::string(key), *old);
    else values_.erase(std::string(key));
    return false;
}

void Preferences::Remove(std::string_view key) {
    std::lock_guard lock(mutex_);
    auto it = values_.find(key);
    if (it == values_.end()) return;
    values_.erase(it);
    Persist(values_);
}

FilePreferences::FilePreferences(std::filesystem::path file) : file_(std::move(file)) {
    BoundedJsonRead r = ReadBoundedJson(file_, {std::uint64_t(1) << 20, 4});
    if (!r.Value) {
        // A missing file is the normal first start and leaves LoadError empty.
        if (!r.Missing) loadError_ = r.Error;
        return;
    }
    if (!r.Value->is_object()) {
        loadError_ = "The preferences file does not hold a JSON object.";
        return;
    }
    // Nulls, arrays and nested objects are skipped, and so are absent from the file after the next
    // write. Whole numbers become doubles: 5 is written back as 5.0.
    for (auto& [k, v] : r.Value->items()) {
        if (v.is_string()) values_.emplace(k, Value(v.get<std::string>()));
        else if (v.is_boolean()) values_.emplace(k, Value(v.get<bool>()));
        else if (v.is_number()) {
            double d = v.get<double>();
            if (std::isfinite(d)) values_.emplace(k, Value(d));
        }
    }
}

std::filesystem::path FilePreferences::DefaultPath() {
    auto folder = AppFolders::OrPrivateTemp(AppFolders::ConfigFolder());
    return (folder ? *folder : std::filesystem::path("/tmp")) / "preferences.json";
}

bool FilePreferences::Persist(const std::map<std::string, Value, std::less<>>& values) {
    nlohmann::json j = nlohmann::json::object();
    // The init-capture gives the lambda its own name for k, since a structured binding cannot be
    // captured implicitly by every compiler.
    for (const auto& [k, v] : values) std::visit([&, &k = k](const auto& x) { j[k] = x; }, v);
    // The folder may not exist before the first save, so it is ensured ahead of the write.
    if (!UserFolders::Ensure(file_.parent_path())) return false;
    return static_cast<bool>(WriteFileAtomic(file_, j.dump(2) + "\n"));
}

}  // namespace Kelmora::Services
