// The real interface-sim executable: first line, link, stream, control input and exit.
#include "wire_client.h"

using wire::Bytes;

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>

namespace {

// The interface-sim of this build, named by ctest (a path compiled in would make the object
// differ between build folders and checkouts, and the compiler cache would never reuse it).
std::string sim_exe() {
  const char* exe = std::getenv("INTERFACE_SIM_EXE");
  // Without the variable this is a bare name. execv does no PATH search, so unless such a file
  // lies in the working directory the child ends with status 127 and read_line returns an empty
  // string.
  return exe ? exe : "interface-sim-not-named";
}

// Plain data with no destructor: the test that spawned it closes the descriptors and collects the
// process with wait_exit.
struct Child {
    pid_t pid = -1;
    int in = -1;   // its standard input
    int out = -1;  // its standard output
    int err = -1;  // its standard error
};

// args[0] is both the path run and the program's own argv[0], so args must not be empty. The
// parent closes the three pipe ends the child uses; if it kept the write ends of out and err,
// read_all would never see the end of the output.
Child spawn(const std::vector<std::string>& args)
{
    int in[2], out[2], err[2];
    (void)!::pipe(in);
    (void)!::pipe(out);
    (void)!::pipe(err);
    Child c;
    c.pid = ::fork();
    if (c.pid == 0) {
        ::dup2(in[0], 0);
        ::dup2(out[1], 1);
        ::dup2(err[1], 2);
        // After dup2 the originals must go: a child still holding in[1] would keep its own
        // standard input open and never read its end.
        for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]})
            ::close(fd);
        std::vector<char*> argv;
        // The pointers borrow the strings in args, which stay alive until execv replaces the
        // process; execv also needs the closing null.
        for (const auto& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    ::close(err[1]);
    c.in = in[1];
    c.out = out[0];
    c.err = err[0];
    return c;
}

// Takes one byte at a time so that nothing after the line end is consumed; the next read_line
// finds it in the pipe. Timeout and end of output both return what has come so far, perhaps
// nothing, so callers check the text.
std::string read_line(int fd, int timeout_ms = 60000)
{
    std::string line;
    auto deadline = wire::Clock::now() + std::chrono::milliseconds(timeout_ms);
    char ch;
    while (wire::Clock::now() < deadline) {
        pollfd p{fd, POLLIN, 0};
        // Short waits let the deadline be checked about every 100 ms; a timeout or an interrupted
        // poll just goes round again.
        if (::poll(&p, 1, 100) <= 0)
            continue;
        if (::read(fd, &ch, 1) != 1)
            break;
        if (ch == '\n')
            return line;
        line += ch;
    }
    return line;
}

// Blocks until every write end is closed, so it is called after wait_exit. What the child wrote
// before ending is still in the pipe.
std::string read_all(int fd)
{
    std::string s;
    char buf[4096];
    ssize_t n;
    while ((n = ::read(fd, buf, sizeof buf)) > 0)
        s.append(buf, static_cast<std::size_t>(n));
    return s;
}

// Gives the exit status, or 128 plus the signal number: a child killed by SIGTERM (15) gives 143.
// A child that outlasts the timeout is killed and collected, and gives -1.
int wait_exit(pid_t pid, int timeout_ms = 60000)
{
    auto deadline = wire::Clock::now() + std::chrono::milliseconds(timeout_ms);
    int status = 0;
    while (wire::Clock::now() < deadline) {
        if (::waitpid(pid, &status, WNOHANG) == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    return -1;
}

}  // namespace

TEST(SimExecutable, PrintsTheDeviceKeepsALinkAndQuitsOnCommand)
{
    std::string link = "/tmp/simlink-" + std::to_string(::getpid());
    Child c = spawn({sim_exe(), "--family", "28", "--serial", "4660", "--link", link, "--latency", "10"});
    std::string device = read_line(c.out);
    ASSERT_EQ(device.rfind("/dev/pts/", 0), 0u) << device;

    char target[256] = {};
    // readlink adds no terminator; the zeroed array and the byte held back supply it.
    ASSERT_GT(::readlink(link.c_str(), target, sizeof target - 1), 0);
    EXPECT_EQ(device, target);
    {
        wire::Client client(link);
        ASSERT_TRUE(client.ok());
        auto packet = client.wait_for(wire::is_packet);
        ASSERT_TRUE(packet);
        EXPECT_TRUE(packet->valid);
        client.clear();
        client.send(wire::from_hex("01 0D 27 02 03 05 01 1C 01 01 01 F4 1C 02 19 E4 C0 FF"));
        auto reply = client.wait_for(wire::is_reply);
        ASSERT_TRUE(reply);
        // 1C is family 28 and 12 34 is serial 4660, high byte first.
        EXPECT_EQ(wire::to_hex(Bytes(reply->data.begin(), reply->data.begin() + 4)), "01 1C 12 34");
    }
    std::string cmd = "image\nquit\n";
    (void)!::write(c.in, cmd.data(), cmd.size());
    EXPECT_EQ(read_line(c.out).rfind("family 28 model_id 28 serial 4660 image 7C 44", 0), 0u);
    EXPECT_EQ(wait_exit(c.pid), 0);
    struct stat st {};
    // lstat looks at the link itself; stat would also fail on a link left behind whose device is
    // gone.
    EXPECT_NE(::lstat(link.c_str(), &st), 0) << "link removed at exit";
    std::string log = read_all(c.err);
    // The log shows the request without its closing FF.
    EXPECT_NE(log.find("rx 01 0D 27 02 03 05 01 1C 01 01 01 F4 1C 02 19 E4 C0 : interrogation"), std::string::npos)
        << log;
    for (int fd : {c.in, c.out, c.err})
        ::close(fd);
}

TEST(SimExecutable, KeepsRunningAfterEndOfInputAndStopsOnSigterm)
{
    std::string link = "/tmp/simlink2-" + std::to_string(::getpid());
    Child c = spawn({sim_exe(), "--link", link});
    ASSERT_EQ(read_line(c.out).rfind("/dev/pts/", 0), 0u);
    // A last control line with no line end, then the end of control input: the simulator runs
    // what it holds at the end, so its answer shows that it has seen the end.
    const std::string last = "image";
    (void)!::write(c.in, last.data(), last.size());
    ::close(c.in);
    EXPECT_EQ(read_line(c.out).rfind("family 25 ", 0), 0u);
    {
        wire::Client client(link);
        auto packet = client.wait_for(wire::is_packet);
        ASSERT_TRUE(packet) << "still streaming after its input ended";
    }
    ::kill(c.pid, SIGTERM);
    // Status 0, not 143, shows that the simulator caught the signal and ended in its own way.
    EXPECT_EQ(wait_exit(c.pid), 0);
    struct stat st {};
    EXPECT_NE(::lstat(link.c_str(), &st), 0);
    ::close(c.out);
    ::close(c.err);
}

TEST(SimExecutable, HelpAndBadOptions)
{
    Child help = spawn({sim_exe(), "--help"});
    EXPECT_EQ(wait_exit(help.pid), 0);
    std::string text = read_all(help.out);
    for (const char* word : {"--family", "--serial", "--image", "--period", "--latency", "--wire-rate", "--immediate",
                             "--link", "key interrogate", "swap FAMILY", "drop-reply", "bad-crc", "wand off"})
        EXPECT_NE(text.find(word), std::string::npos) << word;

    // In turn: a family not in the table, a serial number above 16 bits, an odd count of hex
    // digits, an unknown option, and a serial number that does not fit its family.
    for (std::vector<std::string> bad : {std::vector<std::string>{"--family", "14"}, {"--serial", "70000"},
                                         {"--image", "7C4"}, {"--bogus"}, {"--family", "10", "--serial", "5"}}) {
        bad.insert(bad.begin(), sim_exe());
        Child c = spawn(bad);
        EXPECT_NE(wait_exit(c.pid), 0) << bad[1];
        // A failed execv also gives a nonzero status (127) but prints nothing, so this check tells
        // a refusal from a program that never ran.
        EXPECT_FALSE(read_all(c.err).empty()) << bad[1];
        for (int fd : {c.in, c.out, c.err})
            ::close(fd);
    }
    for (int fd : {help.in, help.out, help.err})
        ::close(fd);
}
