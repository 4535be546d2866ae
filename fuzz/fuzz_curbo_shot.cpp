/* A whole curbo-shot run in-process: curbo's command line over fuzzed data
 * files, a fuzzed key script through the main menu, the dialogs and the
 * cursor, and the screen written as a PNG.
 * Input: parts split at each byte 0xFF. With one part it is a data file
 * and no keys are typed; with more, the first part is the key script and
 * the others are up to nine data files. A known good file is always named
 * last, so that the run reaches the graphics phase instead of exiting. */
#include "entry.h"
#include "fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::vector<std::pair<const uint8_t *, size_t>> parts;
    const uint8_t *start = data;
    for (size_t i = 0; i <= size; i++)
        if (i == size || data[i] == 0xFF) {
            parts.emplace_back(start, data + i - start);
            start = data + i + 1;
        }
    const uint8_t *keys = nullptr;
    size_t nkeys = 0;
    if (parts.size() > 1) {
        keys = parts[0].first;
        nkeys = parts[0].second;
        parts.erase(parts.begin());
    }
    if (parts.size() > 9)
        parts.resize(9);

    std::vector<std::string> names;
    for (size_t i = 0; i < parts.size(); i++)
        names.push_back(
            scratch_file("f" + std::to_string(i) + ".dat", parts[i].first, parts[i].second));
    static const uint8_t good[] = "0,0\r\n1,1\r\n";
    names.push_back(scratch_file("good.dat", good, sizeof good - 1));

    viewer_reset();
    std::vector<char *> argv{(char *)"curbo"};
    for (std::string &n : names)
        argv.push_back(n.data());
    argv.push_back(nullptr);
    push_fuzz_keys(keys, nkeys);
    push_way_out();
    if (curbo_main((int)argv.size() - 1, argv.data()) != 0)
        fuzz_fail("curbo ended with a status other than 0");
    if (headless_write_png((scratch_dir() + "/shot.png").c_str()) != 0)
        fuzz_fail("the shot was not written");
    headless_clear_keys();
    return 0;
}
