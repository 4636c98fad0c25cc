// Prints libFuzzer dictionary entries for scene data: every registered
// component type with its field and operation names, and every file path
// under the content folder given as the argument. scripts/fuzz merges the
// output with fuzz/scene.dict so types added later are in the dictionary too.
#include "fuzz_world.h"

#include <iostream>
#include <set>
#include <string>

namespace {

std::string entry(const std::string& word) {
    std::string out = "\"";
    for (char c : word) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: fuzz_dict_names CONTENT_DIR\n";
        return 2;
    }
    std::set<std::string> words;
    for (const auto& type : fuzz::gameRegistry().types()) {
        words.insert(type->name);
        for (const auto& f : type->fields) words.insert(f.name);
        for (const auto& o : type->ops) words.insert(o.name);
    }
    const std::filesystem::path root = argv[1];
    for (const auto& e : std::filesystem::recursive_directory_iterator(root))
        if (e.is_regular_file()) words.insert(e.path().lexically_relative(root).generic_string());
    for (const auto& w : words) std::cout << entry(w) << "\n";
    return 0;
}
