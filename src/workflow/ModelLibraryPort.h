#pragma once
// What the library tab asks of the model library: save the design into it, load an entry, remove
// one. The file commands implement it.
#include "files/ModelLibrary.h"
#include "platform/Dispatcher.h"

namespace Kelmora::Services {

class ModelLibraryPort {
public:
    virtual Platform::Task<void> SaveToLibrary() = 0;
    virtual Platform::Task<void> LoadFromLibrary(LibraryEntry entry) = 0;
    virtual Platform::Task<void> RemoveFromLibrary(LibraryEntry entry) = 0;

protected:
    ~ModelLibraryPort() = default;
};

}  // namespace Kelmora::Services
