#pragma once

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <string>
#include <string_view>

// A folder of its own for one test, removed with it.
class TempFolder {
public:
    std::string path() const { return dir.path().toStdString(); }
    std::string file(std::string_view name) const { return path() + "/" + std::string(name); }

    std::string makeFolder(std::string_view name) const {
        QDir(dir.path()).mkpath(QString::fromStdString(std::string(name)));
        return file(name);
    }

    void write(std::string_view name, std::string_view bytes) const {
        // A new file rather than a truncated one: truncating forces a flush to disk.
        QFile::remove(QString::fromStdString(file(name)));
        QFile out(QString::fromStdString(file(name)));
        if (out.open(QIODevice::WriteOnly))
            out.write(bytes.data(), static_cast<qint64>(bytes.size()));
    }

    std::string read(std::string_view name) const {
        QFile in(QString::fromStdString(file(name)));
        if (!in.open(QIODevice::ReadOnly))
            return "<missing>";
        return in.readAll().toStdString();
    }

    bool exists(std::string_view name) const {
        return QFile::exists(QString::fromStdString(file(name)));
    }

private:
    QTemporaryDir dir;
};
