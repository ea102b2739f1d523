#pragma once

#include <cstdint>
#include <string>

// Where the decoder takes its bytes from. The decoder never opens a path itself: a file name that
// looked like a URL or a protocol ("http:", "concat:", "pipe:") must not make the demuxer fetch or
// run anything, so every byte comes through this interface from an already opened file.
namespace plektra::media
{
class MediaByteSource
{
public:
    virtual ~MediaByteSource() = default;
    // Bytes read, 0 at the end, negative on error.
    virtual int64_t read (uint8_t* dst, int64_t count) = 0;
    // Absolute position; the new position or negative on error.
    virtual int64_t seekTo (int64_t position) = 0;
    // Total size in bytes, negative when unknown.
    virtual int64_t size() = 0;
};

// A plain read-only file opened by path (UTF-8); for tools, tests and benchmarks.
class FileByteSource : public MediaByteSource
{
public:
    explicit FileByteSource (const std::string& utf8Path);
    ~FileByteSource() override;
    FileByteSource (const FileByteSource&) = delete;
    FileByteSource& operator= (const FileByteSource&) = delete;

    bool isOpen() const noexcept { return fd >= 0; }
    int64_t read (uint8_t* dst, int64_t count) override;
    int64_t seekTo (int64_t position) override;
    int64_t size() override;

private:
    int fd = -1;
};
} // namespace plektra::media
