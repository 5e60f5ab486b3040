/*
 * Keeps a map from reference to entry, where an entry can make an asset through a factory, hold a
 * ready one, or build a prefab template. Loads are posted to the main-thread queue and fill in a
 * shared AssetLoad record, which the handles read. Successful asset loads count as holds on the
 * entry, and the cached asset is dropped when the last hold goes. Prefab copies are not counted;
 * their handle destroys the copy instead.
 */
#include "engine/assets.h"

#include <map>

#include "engine/log.h"
#include "engine/main_thread.h"
#include "engine/object.h"
#include "engine/world.h"

namespace engine {
namespace {
struct Entry {
    Assets::Factory factory;
    std::shared_ptr<Asset> cached;
    bool added = false;  // made by the caller: never dropped
    // Successful asset loads not yet released. Get does not count here, so an asset fetched that
    // way can leave the cache while its caller still owns it.
    int holds = 0;
    std::function<void(GameObject&)> prefab;
    ObjectRef<GameObject> templ;
};
struct Store {
    std::map<std::string, Entry> entries;
    ObjectRef<GameObject> templateRoot;
    uint64_t generation = 1;  // Clear() makes loads still in flight fail quietly
};
Store& S() {
    static Store s;
    return s;
}

// Returns the cached asset or runs the factory. A failure leaves the cache empty, so the next
// request tries the factory again.
std::shared_ptr<Asset> Make(const std::string& reference, Entry& e) {
    if (e.cached) return e.cached;
    if (!e.factory) return nullptr;
    try {
        e.cached = e.factory();
    } catch (const std::exception& ex) {
        LogError("Assets: making \"" + reference + "\" failed: " + ex.what());
        e.cached = nullptr;
    }
    if (e.cached && e.cached->name.empty()) e.cached->name = reference;
    return e.cached;
}
}  // namespace

GameObject* InstanceHandle::Result() const {
    return load_ && load_->status == AssetStatus::Succeeded && !load_->released ? load_->instance.get() : nullptr;
}

void Assets::Register(const std::string& reference, Factory factory) {
    Entry& e = S().entries[reference];
    e.factory = std::move(factory);
    e.cached.reset();
    e.added = false;
}

void Assets::Add(const std::string& reference, std::shared_ptr<Asset> asset) {
    Entry& e = S().entries[reference];
    if (asset && asset->name.empty()) asset->name = reference;
    e.cached = std::move(asset);
    e.factory = nullptr;
    e.added = true;
}

void Assets::RegisterPrefab(const std::string& reference, std::function<void(GameObject& root)> build) {
    Entry& e = S().entries[reference];
    // The old template is destroyed so that the next use builds one with the new function.
    if (GameObject* old = e.templ.get()) Destroy(old);
    e.templ.reset();
    e.prefab = std::move(build);
}

bool Assets::Exists(const std::string& reference) { return S().entries.count(reference) > 0; }

std::vector<std::string> Assets::References() {
    std::vector<std::string> out;
    for (const auto& [k, v] : S().entries) out.push_back(k);
    return out;
}

GameObject* Assets::TemplateRoot() {
    Store& s = S();
    if (GameObject* root = s.templateRoot.get()) return root;
    GameObject* root = GameObject::Create("AssetTemplates");
    // Made inactive before any template is built below it, so templates are never active in the
    // hierarchy while their build function runs.
    root->SetActive(false);
    detail::W().SetSceneRecursive(root, detail::W().hidden);
    s.templateRoot = root;
    return root;
}

// Builds the template on first use and again if the old one has been destroyed, since the entry
// keeps only an ObjectRef to it.
GameObject* Assets::PrefabTemplate(const std::string& reference) {
    auto it = S().entries.find(reference);
    if (it == S().entries.end() || !it->second.prefab) return nullptr;
    Entry& e = it->second;
    if (GameObject* t = e.templ.get()) return t;
    GameObject* t = GameObject::Create(reference, TemplateRoot());
    e.prefab(*t);
    e.templ = t;
    return t;
}

std::shared_ptr<Asset> Assets::GetNow(const std::string& reference) {
    auto it = S().entries.find(reference);
    if (it == S().entries.end()) return nullptr;
    return Make(reference, it->second);
}

std::shared_ptr<detail::AssetLoad> Assets::StartLoad(const std::string& reference, bool instantiate,
                                                     Transform* parent) {
    auto load = std::make_shared<detail::AssetLoad>();
    load->reference = reference;
    load->status = AssetStatus::Loading;
    // The parent may be destroyed before the queued job runs, so the job keeps a reference it can
    // check. hadParent tells "no parent was asked for" from "the parent is gone"; without it the
    // copy would land at the top level.
    ObjectRef<GameObject> parentRef(parent ? parent->gameObject() : nullptr);
    bool hadParent = parent != nullptr;
    uint64_t gen = S().generation;
    // Completes at the next drain of the main-thread queue (the next frame), as a disk load would.
    MainThread::Post([load, instantiate, parentRef, hadParent, gen] {
        if (gen != S().generation) return;
        auto it = S().entries.find(load->reference);
        if (it == S().entries.end()) {
            LogError("Assets: no asset \"" + load->reference + "\"");
            load->status = AssetStatus::Failed;
        } else if (instantiate) {
            GameObject* templ = PrefabTemplate(load->reference);
            GameObject* parentNow = parentRef.get();
            if (!templ) {
                LogError("Assets: \"" + load->reference + "\" is not a prefab");
                load->status = AssetStatus::Failed;
            } else if (load->released || (hadParent && !parentNow)) {
                load->status = AssetStatus::Failed;  // nobody wants the copy any more
            } else {
                load->instance = Instantiate(templ, parentNow ? parentNow->transform() : nullptr);
                load->status = load->instance ? AssetStatus::Succeeded : AssetStatus::Failed;
            }
        } else {
            Entry& e = it->second;
            load->asset = Make(load->reference, e);
            if (load->asset) {
                load->status = AssetStatus::Succeeded;
                // The hold is counted only now, on success. If the handle was released while
                // waiting, no hold is taken, and the fresh asset is dropped again unless others
                // hold it or it was put in by Add.
                if (!load->released)
                    ++e.holds;
                else if (e.holds == 0 && !e.added)
                    e.cached.reset();
            } else {
                LogError("Assets: loading \"" + load->reference + "\" failed");
                load->status = AssetStatus::Failed;
            }
        }
        // Failed loads complete too, and only after status and result are set, so callbacks read
        // the final outcome.
        load->op.SetProgress(1.0f);
        load->op.Complete();
    });
    return load;
}

void Assets::ReleaseLoad(const std::shared_ptr<detail::AssetLoad>& load) {
    if (!load || load->released) return;
    // Copies of a handle share this record, so the flag makes a second release do nothing. A load
    // still waiting has no hold to give back; the queued job sees the flag and takes none.
    load->released = true;
    if (load->status != AssetStatus::Succeeded) return;
    auto it = S().entries.find(load->reference);
    if (it == S().entries.end()) return;
    Entry& e = it->second;
    // With two loads of one reference, the first release takes holds from 2 to 1 and keeps the
    // cache, the second reaches 0 and drops it. Assets put in by Add stay, as no factory could
    // make them again.
    if (e.holds > 0 && --e.holds == 0 && !e.added) e.cached.reset();
    load->asset.reset();
}

InstanceHandle Assets::InstantiateAsync(const std::string& reference, Transform* parent) {
    InstanceHandle h;
    h.load_ = StartLoad(reference, true, parent);
    return h;
}

void Assets::ReleaseInstance(InstanceHandle& handle) {
    if (handle.load_ && !handle.load_->released) {
        if (handle.load_->status == AssetStatus::Succeeded) Destroy(handle.load_->instance.get());
        // When the copy does not exist yet, this flag alone stops the queued job from making it.
        handle.load_->released = true;
    }
    handle.load_.reset();
}

int Assets::HoldCount(const std::string& reference) {
    auto it = S().entries.find(reference);
    return it == S().entries.end() ? 0 : it->second.holds;
}

void Assets::Clear() {
    Store& s = S();
    s.entries.clear();
    s.templateRoot.reset();
    // Jobs posted earlier carry the old number and return early, so they cannot touch entries
    // registered after the clear.
    ++s.generation;
}

}  // namespace engine
