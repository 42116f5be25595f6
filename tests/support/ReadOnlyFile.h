#pragma once

// Makes a file read-only for the calling thread, also when the tests run as root (as in CI). Root writes any file
// whatever its mode through the capability CAP_DAC_OVERRIDE, so besides clearing the write bits the guard takes
// that capability out of the thread's effective set for its lifetime (the permitted set keeps it, so it comes
// back). SQLite opens files in the calling thread, so what the test opens sees the file as the program would.
#include <QFile>
#include <QString>

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace testfiles {

class ReadOnlyFile
{
public:
    explicit ReadOnlyFile(const QString &path) : path_(path)
    {
        QFile::setPermissions(path_, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
        if (geteuid() == 0 && readCapabilities())
            dropped_ = setOverride(false);
    }
    ~ReadOnlyFile()
    {
        if (dropped_)
            setOverride(true);
        QFile::setPermissions(path_, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    }
    ReadOnlyFile(const ReadOnlyFile &) = delete;
    ReadOnlyFile &operator=(const ReadOnlyFile &) = delete;

private:
    __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data_[2] = {};

    bool readCapabilities()
    {
        return syscall(SYS_capget, &header_, data_) == 0;
    }
    bool setOverride(bool on)
    {
        const unsigned bit = 1u << CAP_DAC_OVERRIDE;
        data_[0].effective = on ? (data_[0].effective | bit) : (data_[0].effective & ~bit);
        return syscall(SYS_capset, &header_, data_) == 0;
    }

    QString path_;
    bool dropped_ = false;
};

}  // namespace testfiles
