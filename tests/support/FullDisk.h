#pragma once
// A folder on a small file system of its own that is already full (or has Room bytes left, for a
// write that is cut short), for the messages of a full disk. Mounting needs the right to mount;
// without it the folder is not made.

#include <sys/mount.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

class FullDisk {
public:
    explicit FullDisk(const std::filesystem::path &folder, std::uintmax_t Room = 0)
        : mFolder(folder) {
        std::filesystem::create_directories(folder);
        if (::mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=64k") != 0)
            return;
        mMounted = true;
        // Filled to the last block, so that any file written there fails.
        std::ofstream filler(folder / "filler", std::ios::binary);
        const std::vector<char> block(4096, 'x');
        while (filler.write(block.data(), std::streamsize(block.size())))
            filler.flush();
        filler.close();
        std::error_code error;
        const std::uintmax_t filled = std::filesystem::file_size(folder / "filler", error);
        if (Room > 0 && !error)
            std::filesystem::resize_file(folder / "filler", filled > Room ? filled - Room : 0);
    }
    ~FullDisk() {
        if (mMounted)
            ::umount2(mFolder.c_str(), MNT_DETACH);
    }
    FullDisk(const FullDisk &) = delete;
    FullDisk &operator=(const FullDisk &) = delete;

    bool Ready() const { return mMounted; }
    std::string Path(const std::string &name) const { return (mFolder / name).string(); }

private:
    std::filesystem::path mFolder;
    bool mMounted = false;
};
