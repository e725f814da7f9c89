/*
 * Runs a Python check script over all given files in one shell command and parses its output word
 * by word. A probe imports the module first, so a missing installation gives nullopt, while a
 * script that fails still gives a run with its exit status and output. A FILE line opens a record,
 * and the lines after it fill the last record opened.
 */
#include <kelo/testing/ezdxf.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace kelo::testing {

namespace {

// Single quotes around the path, a quote inside it closed, escaped, reopened.
std::string shellQuoted(const std::string& text)
{
    // For example, a'b becomes 'a'\''b', which the shell joins back into one argument.
    std::string quoted = "'";
    for (const char c : text) {
        if (c == '\'') {
            quoted += "'\\''";
        } else {
            quoted += c;
        }
    }
    return quoted + "'";
}

} // namespace

std::optional<EzdxfRun> runEzdxf(const std::vector<std::filesystem::path>& files)
{
    if (!std::filesystem::exists("/usr/bin/python3")
        || std::system("/usr/bin/python3 -c 'import ezdxf' >/dev/null 2>&1") != 0) {
        return std::nullopt;
    }
    std::string command
        = "/usr/bin/python3 " + shellQuoted(std::string(KELO_TESTING_SOURCE_DIR) + "/lib/testing/ezdxf_check.py");
    for (const auto& f : files) {
        command += " " + shellQuoted(f.string());
    }
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) {
        return std::nullopt;
    }
    EzdxfRun run;
    char buffer[4096];
    while (const auto n = fread(buffer, 1, sizeof buffer, pipe)) {
        run.output.append(buffer, n);
    }
    const int status = pclose(pipe);
    run.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;

    std::istringstream in(run.output);
    std::string word;
    while (in >> word) {
        if (word == "FILE") {
            run.files.emplace_back();
            // Drops the rest of the line, so words in a file name are not taken for keywords;
            // callers match records to files by order.
            std::getline(in, word);
        } else if (word == "AUDIT" && !run.files.empty()) {
            in >> run.files.back().auditErrors;
        } else if (word == "TYPE" && !run.files.empty()) {
            std::string type;
            int count = 0;
            in >> type >> count;
            run.files.back().counts[type] = count;
        } else if (word == "EXTENTS" && !run.files.empty()) {
            for (auto& v : run.files.back().extents) {
                in >> v;
            }
        } else {
            // Also reached by AUDIT, TYPE or EXTENTS before the first FILE, when there is no
            // record to fill.
            std::string rest;
            std::getline(in, rest);
            run.unknownLines.push_back(word + rest);
        }
    }
    return run;
}

} // namespace kelo::testing
