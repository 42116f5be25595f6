#pragma once

// Makes a file unreadable for the calling thread, as it is to a user outside its group, also when the tests run as
// root: besides clearing every permission bit, the guard takes CAP_DAC_OVERRIDE and CAP_DAC_READ_SEARCH (by which
// root reads any file) out of the thread's effective set for its lifetime; the permitted set keeps them, so they
// come back. What the test thread opens sees the file as the program would.
#include <QFile>
#include <QString>

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace testfiles {

class UnreadableFile
{
public:
    explicit UnreadableFile(const QString &path) : path_(path)
    {
        QFile::setPermissions(path_, QFile::WriteOwner);
        if (geteuid() == 0 && syscall(SYS_capget, &header_, data_) == 0)
            dropped_ = setReadOverride(false);
    }
    ~UnreadableFile()
    {
        if (dropped_)
            setReadOverride(true);
        QFile::setPermissions(path_, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    }
    UnreadableFile(const UnreadableFile &) = delete;
    UnreadableFile &operator=(const UnreadableFile &) = delete;

private:
    bool setReadOverride(bool on)
    {
        const unsigned bits = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);
        data_[0].effective = on ? (data_[0].effective | bits) : (data_[0].effective & ~bits);
        return syscall(SYS_capset, &header_, data_) == 0;
    }

    __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data_[2] = {};
    QString path_;
    bool dropped_ = false;
};

}  // namespace testfiles
