#pragma once

#include "platform/Files.h"

#include <sys/statvfs.h>

#include <QByteArray>
#include <QFile>
#include <QString>

#include <gtest/gtest.h>

#include <string>

// Fills the file system of `folder` to its last byte with a file named "filler" there.
inline void FillDisk(const std::string& folder) {
    QFile filler(QString::fromStdString(JoinPath(folder, "filler")));
    ASSERT_TRUE(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    const QByteArray block(4096, 'x');
    while (filler.write(block) == block.size()) {
    }
    while (filler.write("x", 1) == 1) {
    }
    struct statvfs disk {};
    ASSERT_EQ(statvfs(folder.c_str(), &disk), 0);
    ASSERT_EQ(disk.f_bavail, 0u) << "the disk is not full";
}
