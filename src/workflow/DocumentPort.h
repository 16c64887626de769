#pragma once
// What commands ask of the current design without knowing the window or the document behind it:
// a refresh and the unsaved mark (DocumentPort, kept by the Document), and the three refresh
// forms a panel's fields use (RefreshPort, kept by the RefreshSchedule).
#include "model/Result.h"
#include "platform/Dispatcher.h"

namespace Kelmora::Services {

struct RefreshRequest {
    bool Draft = false;  // one quality step lower
    bool Force = false;  // take over from a run still marked active
};

class DocumentPort {
public:
    virtual ~DocumentPort() = default;
    // Never throws; see Document for how requests coalesce.
    virtual Platform::Task<Status> RefreshMesh(RefreshRequest request = {}) = 0;
    // An edit of the saved document that rebuilds no mesh.
    virtual void MarkDirty() = 0;
};

class RefreshPort {
public:
    virtual ~RefreshPort() = default;
    // Awaited, started without waiting, or debounced.
    virtual Platform::Task<Status> RefreshNow() = 0;
    virtual void StartRefresh() = 0;
    virtual void RefreshMeshDebounced() = 0;
};

}  // namespace Kelmora::Services
