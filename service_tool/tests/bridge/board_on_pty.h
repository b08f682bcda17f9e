#pragma once

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

extern char** environ;

namespace kiv::test {

// board_simulator --pty as a child process: started with the given options, ended (and
// waited for) when this object goes, whatever the test did.
class BoardOnPty {
public:
    explicit BoardOnPty(std::vector<std::string> options) {
        int output[2];
        if (pipe(output) != 0)
            return;
        std::vector<std::string> words{BOARD_SIMULATOR_PATH, "--pty"};
        words.insert(words.end(), options.begin(), options.end());
        std::vector<char*> argv;
        for (std::string& word : words)
            argv.push_back(word.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, output[0]);
        if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(output[1]);
        if (pid_ > 0)
            path_ = firstLine(output[0]);
        close(output[0]);
    }
    ~BoardOnPty() { stop(); }
    BoardOnPty(const BoardOnPty&) = delete;
    BoardOnPty& operator=(const BoardOnPty&) = delete;

    // The slave side the tool opens; empty when the board did not start.
    const std::string& path() const { return path_; }

    // Ends the board; true when it exited cleanly (its flash file is then written).
    bool stop() {
        if (pid_ <= 0)
            return false;
        kill(pid_, SIGTERM);
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

private:
    static std::string firstLine(int fd) {
        std::string line;
        char c = 0;
        for (;;) {
            pollfd watch{fd, POLLIN, 0};
            if (poll(&watch, 1, 10000) <= 0 || read(fd, &c, 1) != 1 || c == '\n')
                return line;
            line += c;
        }
    }

    pid_t pid_ = -1;
    std::string path_;
};

} // namespace kiv::test
