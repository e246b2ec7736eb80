// Runs a fuzz target over saved inputs without libFuzzer: every file named on the command line, or every file in a
// folder named there. The test suite uses it to replay the seed corpus and every input that once found a fault.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

bool RunFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "%s: can not read\n", path.c_str());
        return false;
    }
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    int files = 0;
    bool ok = true;
    for (int i = 1; i < argc; ++i) {
        const std::filesystem::path arg(argv[i]);
        std::error_code ec;
        if (std::filesystem::is_directory(arg, ec)) {
            for (const auto& entry : std::filesystem::directory_iterator(arg)) {
                // Dot files keep empty folders in git; they are not inputs.
                if (entry.is_regular_file() && entry.path().filename().string()[0] != '.') {
                    ok = RunFile(entry.path()) && ok;
                    ++files;
                }
            }
        } else {
            ok = RunFile(arg) && ok;
            ++files;
        }
    }
    std::printf("replayed %d input(s)\n", files);
    return ok && files > 0 ? 0 : 1;
}
