// SerialLink over a pseudo-terminal: the test holds the other end.
#include <QTest>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include "link/serial_link.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Owns both ends of the pseudo-terminal. The slave stays open here as well, so the link can open
// and close the path without the master seeing the line hang up.
class PtyPeer {
 public:
  // If openpty fails the path stays empty and the descriptors stay -1, which the destructor skips.
  PtyPeer() {
    char name[256] = {};
    if (::openpty(&master_, &slave_, name, nullptr, nullptr) != 0) return;
    // Raw mode keeps the terminal from echoing or translating bytes. filled(60), for one, contains
    // 0x03, 0x0A and 0x0D, which would otherwise be treated as control characters.
    termios t{};
    ::tcgetattr(master_, &t);
    ::cfmakeraw(&t);
    ::tcsetattr(master_, TCSANOW, &t);
    path_ = QString::fromLatin1(name);
  }
  ~PtyPeer() {
    if (master_ >= 0) ::close(master_);
    if (slave_ >= 0) ::close(slave_);
  }
  const QString& path() const { return path_; }
  // The interface goes away: its end of the line is closed.
  void hang_up() {
    ::close(master_);
    // Reset so that the destructor does not close the same descriptor twice.
    master_ = -1;
  }
  void send(const Bytes& b) { QVERIFY(::write(master_, b.data(), b.size()) == ssize_t(b.size())); }
  // What the link wrote, waiting up to timeout_ms for `count` bytes.
  Bytes receive(std::size_t count, int timeout_ms = 2000) {
    Bytes got;
    QElapsedTimer t;
    t.start();
    // The link lives in this same thread, so its events are processed on each pass; the poll waits
    // at most 10 ms to let them run again soon. On timeout the caller gets whatever has come, and
    // its comparison fails.
    while (got.size() < count && t.elapsed() < timeout_ms) {
      QCoreApplication::processEvents();
      pollfd p{master_, POLLIN, 0};
      if (::poll(&p, 1, 10) > 0) {
        std::uint8_t buf[256];
        const ssize_t n = ::read(master_, buf, sizeof buf);
        if (n > 0) got.insert(got.end(), buf, buf + n);
      }
    }
    return got;
  }

 private:
  int master_ = -1;
  int slave_ = -1;
  QString path_;
};

// Consecutive values from first, wrapping after 255. Pieces can be joined: filled(30) followed by
// filled(20, 31) equals filled(50).
Bytes filled(std::size_t n, std::uint8_t first = 1) {
  Bytes b(n);
  for (std::size_t i = 0; i < n; ++i) b[i] = std::uint8_t(first + i);
  return b;
}

}  // namespace

// A link on a peer's pseudo-terminal that records what it hands to the receive event.
struct Receiver {
  // Declared before the link so that it is destroyed after it, and the line outlasts the port
  // opened on it.
  PtyPeer peer;
  SerialLink link;
  std::vector<Bytes> handed;
  bool opened = false;
  Receiver() {
    // The handler copies the bytes because a span owns nothing. It captures this, so a Receiver
    // must stay where it was built.
    link.set_receive_handler(
        [this](std::span<const std::uint8_t> b) { handed.emplace_back(b.begin(), b.end()); });
    opened = link.open(peer.path());
  }
};

class SerialLinkTest : public QObject {
  Q_OBJECT

 private slots:
  void writesReachThePeerAndAClosedPortRefuses() {
    PtyPeer peer;
    QVERIFY(!peer.path().isEmpty());
    SerialLink link;
    QVERIFY(!link.is_open());
    const Bytes frame = {0x0E, 0x01, 0x0B, 0xC7, 0x55, 0xFF};
    // A write before opening reports failure and does not queue the frame: the peer later receives
    // it just once.
    QVERIFY(!link.write(frame));
    QVERIFY(link.open(peer.path()));
    QVERIFY(link.is_open());
    QVERIFY(link.write(frame));
    QCOMPARE(peer.receive(frame.size()), frame);
    link.close();
    QVERIFY(!link.is_open());
    QVERIFY(!link.write(frame));
    QVERIFY(!link.open("/dev/no-such-port-here"));
    QVERIFY(!link.is_open());
  }

  void withTheEventOffBytesWaitForTheCommand() {
    PtyPeer peer;
    SerialLink link;
    int handed = 0;
    link.set_receive_handler([&](std::span<const std::uint8_t>) { ++handed; });
    QVERIFY(link.open(peer.path()));
    // Threshold 0 means the receive event is off, and it is the state after opening. Bytes then
    // stay in the input until a command reads them.
    QCOMPARE(link.receive_threshold(), 0);
    peer.send(filled(60));
    QVERIFY(link.wait_until([&] { return link.input_count() >= 60; }, 2000));
    QCOMPARE(link.peek_input(), filled(60));
    QCOMPARE(link.input_count(), 60);  // peeking takes nothing
    QCOMPARE(link.read_all(), filled(60));
    QCOMPARE(link.input_count(), 0);
    peer.send(filled(10, 100));
    QVERIFY(link.wait_until([&] { return link.input_count() >= 10; }, 2000));
    link.clear_input();
    QCOMPARE(link.input_count(), 0);
    // Not even 60 waiting bytes reached the handler while the event was off.
    QCOMPARE(handed, 0);
  }

  void theThresholdHandsOverEveryWaitingByte() {
    Receiver r;
    QVERIFY(r.opened);
    PtyPeer& peer = r.peer;
    SerialLink& link = r.link;
    std::vector<Bytes>& handed = r.handed;
    // 30 bytes stay below 46 and wait; 20 more make 50, and all 50 are handed over in one call,
    // not just the first 46. None of them is 0xFF, so only the count decides.
    link.set_receive_threshold(46);
    peer.send(filled(30));
    // The wait is expected to time out: it gives an early hand-over 100 ms to show itself.
    QVERIFY(!link.wait_until([&] { return !handed.empty(); }, 100));
    QCOMPARE(link.input_count(), 30);  // below the threshold: still waiting
    peer.send(filled(20, 31));
    QVERIFY(link.wait_until([&] { return !handed.empty(); }, 2000));
    QCOMPARE(handed.size(), std::size_t(1));
    QCOMPARE(handed[0], filled(50));
    QCOMPARE(link.input_count(), 0);
  }

  void aWholeFrameBelowTheThresholdIsHandedOverAtOnce() {
    Receiver r;
    QVERIFY(r.opened);
    PtyPeer& peer = r.peer;
    SerialLink& link = r.link;
    std::vector<Bytes>& handed = r.handed;
    link.set_receive_threshold(46);
    // The wand's program key, 6 bytes: not held back until 46 bytes have come.
    const Bytes key = {0x08, 0x01, 0x0C, 0x80, 0x97, 0xFF};
    peer.send(key);
    QVERIFY(link.wait_until([&] { return !handed.empty(); }, 2000));
    // The closing 0xFF ends the frame, so 6 bytes are enough despite the threshold of 46.
    QCOMPARE(handed[0], key);
    // An escaped 0xFF at the end is no terminator: those bytes wait.
    handed.clear();
    // Here 0x5C stands before the 0xFF and escapes it, so all 4 bytes must still be in the input
    // after the wait.
    peer.send(Bytes{0x04, 0x02, 0x5C, 0xFF});
    QVERIFY(!link.wait_until([&] { return !handed.empty(); }, 100));
    QCOMPARE(link.input_count(), 4);
  }

  void bytesThatWaitedAreHandedOverOnceTheEventIsBackOn() {
    Receiver r;
    QVERIFY(r.opened);
    PtyPeer& peer = r.peer;
    SerialLink& link = r.link;
    std::vector<Bytes>& handed = r.handed;
    peer.send(filled(46));
    QVERIFY(link.wait_until([&] { return link.input_count() >= 46; }, 2000));
    // No new byte arrives after this call, so setting the threshold must itself arrange for the
    // waiting 46 to be delivered, later and from the event loop.
    link.set_receive_threshold(46);
    QVERIFY(handed.empty());  // not from inside the caller
    QVERIFY(link.wait_until([&] { return !handed.empty(); }, 2000));
    QCOMPARE(handed[0], filled(46));
  }

  void aVanishedInterfaceFailsTheNextWrite() {
    PtyPeer peer;
    SerialLink link;
    QVERIFY(link.open(peer.path()));
    peer.hang_up();
    const Bytes frame = {0x0E, 0x01, 0x0B, 0xC7, 0x55, 0xFF};
    // The failed write is what reveals the loss: the link closes itself here, and the next write
    // is refused like one on any closed port.
    QVERIFY(!link.write(frame));
    QVERIFY(!link.is_open());  // closed, so every later command sees the lost link at once
    QVERIFY(!link.write(frame));
  }

  void aWaitEndsAtItsBound() {
    PtyPeer peer;
    SerialLink link;
    QVERIFY(link.open(peer.path()));
    QVERIFY(!link.wait_until([] { return false; }, 30));
    // The condition is tested even with a bound of 0, so one that already holds succeeds without
    // waiting.
    QVERIFY(link.wait_until([] { return true; }, 0));
  }
};

QTEST_GUILESS_MAIN(SerialLinkTest)
#include "qtest_serial_link.moc"
