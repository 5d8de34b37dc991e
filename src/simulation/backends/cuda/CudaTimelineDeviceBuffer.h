#pragma once

#include "simulation/backends/cuda/CudaTimelineDeviceApi.h"

namespace vantorel::simulation {

// One device buffer of a single host call, released on every way out.
class CudaTimelineDeviceBuffer {
public:
    explicit CudaTimelineDeviceBuffer(CudaTimelineDeviceApi& device) noexcept : device_(device) {}
    ~CudaTimelineDeviceBuffer()
    {
        if (data_ != nullptr) {
            device_.Free(data_);
        }
    }
    CudaTimelineDeviceBuffer(const CudaTimelineDeviceBuffer&) = delete;
    CudaTimelineDeviceBuffer& operator=(const CudaTimelineDeviceBuffer&) = delete;

    // Storage the kernel writes before it reads.
    int Allocate(u64 bytes) noexcept { return device_.Allocate(&data_, bytes); }
    // Allocates the bytes and fills them from host; the first failing call's
    // error, or Success.
    int Upload(const void* host, u64 bytes) noexcept
    {
        const int error = Allocate(bytes);
        return error == CudaTimelineDeviceApi::Success ? device_.CopyToDevice(data_, host, bytes) : error;
    }
    int Download(void* host, u64 bytes) noexcept { return device_.CopyToHost(host, data_, bytes); }
    template <typename T>
    T* As() const noexcept
    {
        return static_cast<T*>(data_);
    }

private:
    CudaTimelineDeviceApi& device_;
    void* data_ = nullptr;
};

}  // namespace vantorel::simulation
