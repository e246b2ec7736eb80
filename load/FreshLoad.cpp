/*
 * Runs each load with a new frame reader, record decoder and load driver. LoadQuietly also
 * collects the lists, flags and messages into a struct that it returns.
 */
#include "load/FreshLoad.h"

#include "decode/FrameReader.h"
#include "decode/RecordDecoder.h"
#include "load/QuietLoadView.h"

bool LoadFresh(const std::string& path, ILoadView& view, LoadTarget target, Console& console, CLogLoader::Probe probe,
               IFileSystem& files, CLogLoader::ReadAhead readAhead)
{
    FrameReader reader(console);
    RecordDecoder decoder(console);
    CLogLoader loader(reader, decoder, console, probe, files, readAhead);
    return loader.LoadLogFile(path, view, target);
}

LoadedRecording LoadQuietly(const std::string& path, Console& console, CLogLoader::Probe probe, IFileSystem& files,
                            CLogLoader::ReadAhead readAhead)
{
    LoadedRecording loaded;
    CQuietLoadView view(loaded.m_allLogs, loaded.m_shownLogs, console);
    // The target points into loaded itself, so the load fills its paths, lists, incomplete flag
    // and file error in place. A null m_seconds means the length is not asked for.
    loaded.m_ok = LoadFresh(path, view,
                            LoadTarget{loaded.m_wavPath, loaded.m_csvPath, loaded.m_allLogs, loaded.m_shownLogs,
                                       &loaded.m_incomplete, nullptr, &loaded.m_fileError},
                            console, probe, files, readAhead);
    loaded.m_messages = view.Messages();
    return loaded;
}
