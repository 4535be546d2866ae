// Folders of a test's own for the files it writes: made by mkdtemp under
// $TMPDIR (/tmp when that is unset), so that no two runs, users or build
// folders meet at one name, and a link planted at a name is never written
// through. Header only: the fuzz targets, built without the tests, use it too.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>

// A new empty folder STEM.XXXXXX that only this user may enter; throws
// std::runtime_error when it cannot be made.
inline std::string scratch_folder(const std::string &stem)
{
    const char *base = std::getenv("TMPDIR");
    std::string name = std::string(base && *base ? base : "/tmp") + "/" + stem + ".XXXXXX";
    if (!mkdtemp(name.data()))
        throw std::runtime_error("cannot make a folder like " + name);
    return name;
}

// One for the length of a scope, removed with all it holds at its end (its
// permissions given back first, for the tests that take them away).
class ScratchDir
{
  public:
    explicit ScratchDir(const std::string &stem = "velmora") : Path(scratch_folder(stem)) {}
    ~ScratchDir()
    {
        std::error_code ec;
        std::filesystem::permissions(Path, std::filesystem::perms::owner_all, ec);
        std::filesystem::remove_all(Path, ec);
    }
    ScratchDir(const ScratchDir &) = delete;
    ScratchDir &operator=(const ScratchDir &) = delete;

    const std::string &path() const
    {
        return Path;
    }
    std::string file(const std::string &name) const
    {
        return Path + "/" + name;
    }

  private:
    std::string Path;
};
