#include "web/api/ClipCache.h"

#include <random>
#include <vector>

namespace {

constexpr const char* kNamePrefix = "kolvane-clip-";

bool IsOurClip(const std::string& name)
{
    return name.rfind(kNamePrefix, 0) == 0 && name.size() > 4 && name.compare(name.size() - 4, 4, ".wav") == 0;
}

} // namespace

CClipCache::CClipCache(std::string folder, std::size_t maxClips, int64_t maxBytes, IFileSystem& files)
    : m_folder(std::move(folder)), m_maxClips(maxClips), m_maxBytes(maxBytes), m_files(files)
{
    std::random_device seed;
    m_prefix = kNamePrefix + std::to_string(seed()) + "-";
}

CClipCache::~CClipCache() = default;

bool CClipCache::Prepare()
{
    if (!m_files.MakeDir(m_folder, true))
        return false;
    std::vector<std::string> names;
    FileError error = FileError::None;
    if (!m_files.ListDir(m_folder, names, error))
        return false;
    for (const std::string& name : names) {
        if (IsOurClip(name))
            m_files.Remove(m_folder + "/" + name);
    }
    return true;
}

std::shared_ptr<const CClipCache::Clip> CClipCache::Get(const std::string& key,
                                                        const std::function<bool(const std::string&)>& cut)
{
    std::string path;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (auto entry = m_entries.begin(); entry != m_entries.end(); ++entry) {
            if (entry->m_key == key) {
                m_entries.splice(m_entries.begin(), m_entries, entry);
                return m_entries.front().m_clip;
            }
        }
        path = m_folder + "/" + m_prefix + std::to_string(m_next++) + ".wav";
    }
    // Cut outside the lock: other clips are served meanwhile. Two requests for one new clip may both cut it; the
    // second keeps the first's and its own file goes.
    if (!cut(path))
        return nullptr;
    const PathInfo info = m_files.Stat(path, false);
    auto clip = std::make_shared<const Clip>(path, info.size, m_files);
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const Entry& entry : m_entries) {
        if (entry.m_key == key)
            return entry.m_clip;
    }
    m_entries.push_front(Entry{key, clip});
    m_bytes += clip->Bytes();
    Trim();
    return clip;
}

void CClipCache::Trim()
{
    // The clip just cut stays even when it alone is over the bounds: it is about to be sent.
    while (m_entries.size() > 1 && (m_entries.size() > m_maxClips || m_bytes > m_maxBytes)) {
        m_bytes -= m_entries.back().m_clip->Bytes();
        m_entries.pop_back();
    }
}

std::size_t CClipCache::Clips() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_entries.size();
}

int64_t CClipCache::Bytes() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_bytes;
}
