// What --plot does with a name that is not a regular file: a FIFO, a socket,
// a device and a standard stream are written into and never replaced, a
// directory and a file the user may not write are refused.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <grp.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "process.h"
#include "scratch.h"

namespace {

using namespace test;
namespace fs = std::filesystem;

const Arguments design = {"--butterworth", "--lowpass", "-n", "4", "-f", "1k", "-R", "10k"};

std::string failure(const std::string& name, const std::string& reason) {
    return "quelvane: cannot write the plot to '" + name + "': " + reason + "\n";
}

// The plot as a regular file gets it, to compare what other targets get.
std::string plot_in_a_file(const Scratch& scratch) {
    const fs::path file = scratch.folder / "reference.svg";
    const Finished f = run_command(with(design, {"--format=json", "--plot=" + file.string()}));
    EXPECT_EQ(f.status, 0) << described(f);
    std::string svg = read_file(file);
    fs::remove(file);
    EXPECT_TRUE(svg.starts_with("<?xml") && svg.ends_with("</svg>\n")) << svg.substr(0, 40);
    return svg;
}

std::string read_to_end(int fd) {
    std::string bytes;
    char buffer[4096];
    for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) != 0;) {
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) break;
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    return bytes;
}

constexpr uid_t nobody = 65534;

// In the child: the rights of user nobody, when there are rights to drop.
bool drop_privileges() {
    if (geteuid() != 0) return true;
    return setgroups(0, nullptr) == 0 && setgid(nobody) == 0 && setuid(nobody) == 0;
}

// Whether nobody could run the program and make files in folder.
bool nobody_can_work_in(const fs::path& folder) {
    const pid_t child = fork();
    if (child == 0)
        _exit(drop_privileges() && access(folder.c_str(), W_OK | X_OK) == 0 && access(binary().c_str(), X_OK) == 0 ? 0
                                                                                                                   : 1);
    int raw = 0;
    waitpid(child, &raw, 0);
    return WIFEXITED(raw) && WEXITSTATUS(raw) == 0;
}

struct Launch {
    Arguments arguments;
    fs::path folder;  // the working folder
    int output = -1;  // standard output: this descriptor, or a pipe read back
    bool unprivileged = false;
};

// The program with its standard output where the launch says, as a shell
// redirection would leave it.
Finished launched(const Launch& launch) {
    std::FILE* error = std::tmpfile();
    int pipe_ends[2] = {-1, -1};
    if (launch.output < 0 && pipe2(pipe_ends, O_CLOEXEC) != 0) return {"", -1, "no pipe"};
    const pid_t child = fork();
    if (child == 0) {
        const int input = open("/dev/null", O_RDONLY);
        if (input < 0 || dup2(input, STDIN_FILENO) < 0 || chdir(launch.folder.c_str()) != 0 ||
            dup2(launch.output < 0 ? pipe_ends[1] : launch.output, STDOUT_FILENO) < 0 ||
            dup2(fileno(error), STDERR_FILENO) < 0 || (launch.unprivileged && !drop_privileges()))
            _exit(127);
        // Nothing of the test's own, so that a descriptor not given is not open.
        close_range(3, ~0u, 0);
        exec_program({"LC_ALL=C.UTF-8"}, launch.arguments);
    }
    Finished finished{"", -1, ""};
    if (pipe_ends[0] >= 0) {
        close(pipe_ends[1]);
        finished.output = read_to_end(pipe_ends[0]);
        close(pipe_ends[0]);
    }
    int raw = 0;
    waitpid(child, &raw, 0);
    finished.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
    std::rewind(error);
    finished.error = read_to_end(fileno(error));
    std::fclose(error);
    return finished;
}

TEST(PlotTarget, AFifoIsWrittenForItsReader) {
    Scratch scratch;
    const std::string svg = plot_in_a_file(scratch);
    const fs::path fifo = scratch.folder / "fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // The test holds a writing end of its own until the run is over, so that
    // the reader ends even when the program never opens the FIFO.
    const int reading = open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    const int writing = open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(reading, 0);
    ASSERT_GE(writing, 0);
    fcntl(reading, F_SETFL, fcntl(reading, F_GETFL) & ~O_NONBLOCK);
    std::string received;
    std::thread reader([&] { received = read_to_end(reading); });
    const Finished f = run_command(with(design, {"--format=json", "--plot=" + fifo.string()}));
    close(writing);
    reader.join();
    close(reading);
    EXPECT_EQ(f.status, 0) << described(f);
    EXPECT_EQ(f.error, "");
    EXPECT_TRUE(f.output.starts_with("{")) << described(f);
    EXPECT_EQ(received, svg);
    EXPECT_TRUE(fs::is_fifo(fifo));
    EXPECT_EQ(scratch.files(), std::vector<std::string>{"fifo"});
}

TEST(PlotTarget, AListeningSocketIsConnectedTo) {
    Scratch scratch;
    const std::string svg = plot_in_a_file(scratch);
    const fs::path path = scratch.folder / "socket";
    const int listening = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(path.string().size(), sizeof address.sun_path);
    path.string().copy(address.sun_path, path.string().size());
    ASSERT_EQ(bind(listening, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(listening, 1), 0);
    std::string received;
    std::thread listener([&] {
        const int connection = accept(listening, nullptr, nullptr);
        if (connection < 0) return;
        received = read_to_end(connection);
        close(connection);
    });
    const Finished f = run_command(with(design, {"--format=json", "--plot=" + path.string()}));
    // Wakes the listener should the program never have connected.
    shutdown(listening, SHUT_RDWR);
    listener.join();
    close(listening);
    EXPECT_EQ(f.status, 0) << described(f);
    EXPECT_EQ(f.error, "");
    EXPECT_EQ(received, svg);
    EXPECT_TRUE(fs::is_socket(path));
}

// Copies of /dev/null and /dev/full made in the test's own folder.
TEST(PlotTarget, ADeviceIsWrittenAndStaysADevice) {
    if (geteuid() != 0) GTEST_SKIP() << "making a device takes root";
    Scratch scratch;
    struct Case {
        const char* name;
        unsigned minor;
        int status;
        const char* reason;  // on failure
    };
    for (const Case c : {Case{"null", 3, 0, ""}, Case{"full", 7, 1, "No space left on device"}}) {
        const fs::path device = scratch.folder / c.name;
        ASSERT_EQ(mknod(device.c_str(), S_IFCHR | 0666, makedev(1, c.minor)), 0) << device;
        const int probe = open(device.c_str(), O_WRONLY);
        if (probe < 0) GTEST_SKIP() << "devices do not open in " << scratch.folder << " (mounted nodev?)";
        close(probe);
        const Finished f = run_command(with(design, {"--format=json", "--plot=" + device.string()}));
        EXPECT_EQ(f.status, c.status) << c.name << ": " << described(f);
        if (c.status == 0) {
            EXPECT_EQ(f.error, "") << c.name;
        } else {
            EXPECT_EQ(f.output, "") << c.name;
            EXPECT_EQ(f.error, failure(device.string(), c.reason)) << c.name;
        }
        struct stat st {};
        ASSERT_EQ(lstat(device.c_str(), &st), 0);
        EXPECT_TRUE(S_ISCHR(st.st_mode)) << c.name;
        EXPECT_EQ(st.st_rdev, makedev(1, c.minor)) << c.name;
    }
    std::vector<std::string> files = scratch.files();
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"full", "null"}));
}

TEST(PlotTarget, ADirectoryIsRefused) {
    Scratch scratch;
    const fs::path folder = scratch.folder / "a-folder";
    fs::create_directory(folder);
    const Finished f = run_command(with(design, {"--plot=" + folder.string()}));
    EXPECT_EQ(f.status, 1);
    EXPECT_EQ(f.output, "");
    EXPECT_EQ(f.error, failure(folder.string(), "Is a directory"));
    EXPECT_TRUE(fs::is_empty(folder));
    EXPECT_EQ(scratch.files(), std::vector<std::string>{"a-folder"});
}

// The folder lets the user make and rename files in it, which would replace
// the file as well as write it.
TEST(PlotTarget, AFileTheUserMayNotWriteIsRefusedAndKept) {
    Scratch scratch;
    const fs::path file = scratch.folder / "read-only.svg", link = scratch.folder / "link.svg";
    std::ofstream(file) << "old";
    chmod(file.c_str(), 0444);
    fs::create_symlink("read-only.svg", link);
    if (geteuid() == 0) {
        ASSERT_EQ(chown(scratch.folder.c_str(), nobody, nobody), 0);
        if (!nobody_can_work_in(scratch.folder))
            GTEST_SKIP() << "user nobody cannot reach " << scratch.folder << " or the program";
    } else if (access(file.c_str(), W_OK) == 0) {
        GTEST_SKIP() << "a file of mode 0444 is writable by this user anyway";
    }
    for (const fs::path& target : {file, link}) {
        const Finished f = launched({with(design, {"--plot=" + target.string()}), scratch.folder, -1, true});
        EXPECT_EQ(f.status, 1) << target << ": " << described(f);
        EXPECT_EQ(f.output, "") << target;
        EXPECT_EQ(f.error, failure(target.string(), "Permission denied")) << target;
        EXPECT_EQ(read_file(file), "old") << target;
        EXPECT_EQ(fs::status(file).permissions(), fs::perms(0444)) << target;
        EXPECT_TRUE(fs::is_symlink(link)) << target;
        std::vector<std::string> files = scratch.files();
        std::sort(files.begin(), files.end());
        EXPECT_EQ(files, (std::vector<std::string>{"link.svg", "read-only.svg"})) << target;
    }
}

// Whatever standard output is, a pipe or a file the shell opened: the plot
// goes into it, alone, and nothing takes its place.
TEST(PlotTarget, StandardOutputIsTheStreamItself) {
    Scratch scratch;
    const std::string svg = plot_in_a_file(scratch);
    for (const char* name : {"-", "/dev/stdout", "/dev/fd/1"}) {
        const Arguments arguments = with(design, {std::string("--plot=") + name});
        Finished f = launched({arguments, scratch.folder});
        EXPECT_EQ(f.status, 0) << name << ": " << described(f);
        EXPECT_EQ(f.error, "") << name;
        EXPECT_EQ(f.output, svg) << name;
        EXPECT_TRUE(scratch.files().empty()) << name;

        const fs::path redirected = scratch.folder / "redirected.svg";
        const int output = open(redirected.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        ASSERT_GE(output, 0);
        struct stat before {}, after {};
        fstat(output, &before);
        f = launched({arguments, scratch.folder, output});
        close(output);
        EXPECT_EQ(f.status, 0) << name << ": " << described(f);
        EXPECT_EQ(f.error, "") << name;
        ASSERT_EQ(stat(redirected.c_str(), &after), 0) << name;
        EXPECT_EQ(after.st_ino, before.st_ino) << name;
        EXPECT_EQ(read_file(redirected), svg) << name;
        EXPECT_EQ(scratch.files(), std::vector<std::string>{"redirected.svg"}) << name;
        fs::remove(redirected);
    }
}

TEST(PlotTarget, ADescriptorByNumberIsThatDescriptor) {
    Scratch scratch;
    const std::string svg = plot_in_a_file(scratch);
    // Standard error: the format still goes to standard output.
    Finished f = launched({with(design, {"--format=json", "--plot=/dev/fd/2"}), scratch.folder});
    EXPECT_EQ(f.status, 0) << described(f);
    EXPECT_TRUE(f.output.starts_with("{\n")) << described(f);
    EXPECT_EQ(f.error, svg);
    // One that is not open.
    f = launched({with(design, {"--format=json", "--plot=/dev/fd/7"}), scratch.folder});
    EXPECT_EQ(f.status, 1);
    EXPECT_EQ(f.output, "");
    EXPECT_EQ(f.error, failure("/dev/fd/7", "Bad file descriptor"));
    EXPECT_TRUE(scratch.files().empty());
}

TEST(PlotTarget, AFormatBesideAPlotOnStandardOutputIsAUsageError) {
    Scratch scratch;
    for (const char* format : {"drawing", "json"})
        for (const char* name : {"-", "/dev/stdout", "/dev/fd/1"}) {
            const Arguments arguments = with(design, {std::string("--format=") + format, std::string("--plot=") + name});
            const Finished f = launched({arguments, scratch.folder});
            EXPECT_EQ(f.status, 2) << name;
            EXPECT_EQ(f.output, "") << name;
            EXPECT_EQ(f.error, "quelvane: --format and --plot=" + std::string(name) +
                                   " both write to standard output; give one of them\nTry 'quelvane --help'.\n");
            EXPECT_TRUE(scratch.files().empty()) << name;
        }
}

}  // namespace

namespace {

// The target is looked at before the work: a run that could not write its
// plot says so at once, whatever else it would have found, and a run that
// fails after it leaves no file behind.
TEST(PlotTarget, IsLookedAtBeforeTheWorkAndARunThatFailsLeavesNothing) {
    Scratch scratch;
    // Element values beyond single precision, which the work would refuse.
    const Arguments beyond = {"--chebyshev=2", "--lowpass", "-n", "10", "-f", "1e-30", "-R", "1e-30"};
    const fs::path missing = scratch.folder / "no-such-folder" / "plot.svg";
    const Finished first = run_command(with(beyond, {"--plot=" + missing.string()}));
    EXPECT_EQ(first.status, 1) << described(first);
    EXPECT_EQ(first.error, failure(missing.string(), "No such file or directory"));
    // A target that can be written, for a run that then fails: nothing of
    // the file made beside it stays.
    const fs::path plot = scratch.folder / "plot.svg";
    const Finished second = run_command(with(beyond, {"--plot=" + plot.string()}));
    EXPECT_EQ(second.status, 2) << described(second);
    EXPECT_TRUE(scratch.files().empty());
    // And an old plot stays as it was.
    std::ofstream(plot) << "old";
    EXPECT_EQ(run_command(with(beyond, {"--plot=" + plot.string()})).status, 2);
    EXPECT_EQ(read_file(plot), "old");
    EXPECT_EQ(scratch.files(), std::vector<std::string>{"plot.svg"});
}

}  // namespace
