#include <gtest/gtest.h>

#include "cfgstore/client/dbuf.h"
#include "cfgstore/client/tests/connection.h"

using namespace vemo::cfg;

namespace {

std::string read_to_end(uio_t* stream) {
    std::string bytes;
    for (int byte; (byte = uio_get_byte(stream)) != -1;) bytes += static_cast<char>(byte);
    return bytes;
}

TEST(Stream, CarriesEveryByteValueAcrossItsBuffers) {
    std::string bytes;
    for (int i = 0; i < 10'000; ++i) bytes += static_cast<char>(i);
    const Connection link;
    const UniqueStream stream(uio_new_socket(link.ours, kReadAndWrite));
    link.say(bytes);
    link.hang_up();
    EXPECT_EQ(read_to_end(stream.get()), bytes);
    EXPECT_TRUE(send_text(stream.get(), bytes));
    EXPECT_EQ(link.heard(), bytes);
    EXPECT_STREQ(link.peer, "127.0.0.1");
}

TEST(Stream, WorksOnlyInTheDirectionsOfItsFlags) {
    const Connection link;
    link.say("x");
    EXPECT_EQ(uio_put_byte(UniqueStream(uio_new_socket(link.ours, UIO_READ_BUFFERED)).get(), 'x'), -1);
    const UniqueStream writer(uio_new_socket(link.ours, UIO_WRITE_BUFFERED));
    EXPECT_EQ(uio_get_byte(writer.get()), -1);
    EXPECT_EQ(errno, WSAENOBUFS);
    EXPECT_EQ(uio_put_string_chain(writer.get(), "ab", "", "c", nullptr), 0);
    EXPECT_EQ(uio_flush(writer.get()), 0);
    EXPECT_EQ(link.heard(), "abc");
}

TEST(Stream, SendsNoByteTwiceAfterShortAndFailedWrites) {
    std::string sent;
    uio_t* raw = uio_new_socket(-1, UIO_WRITE_BUFFERED);
    const UniqueStream stream(raw);
    raw->kind = UIO_SSL;
    raw->transport = {&sent, nullptr, [](void* sink, const void* data, int) {
                          static int calls = 0;
                          if (++calls == 3) return -1;
                          *static_cast<std::string*>(sink) += *static_cast<const char*>(data);
                          return 1;
                      }};
    EXPECT_FALSE(send_text(raw, "abcde"));
    EXPECT_EQ(uio_flush(raw), 0);
    EXPECT_EQ(sent, "abcde");
}

TEST(Stream, ConvertsLatin1FromTheByteAtWhichItIsSwitchedOn) {
    const Connection link;
    const UniqueStream stream(uio_new_socket(link.ours, kReadAndWrite));
    link.say("a\xE4\xFF");
    link.hang_up();
    EXPECT_EQ(uio_get_byte(stream.get()), 'a');
    stream->latin1 = 1;
    EXPECT_EQ(read_to_end(stream.get()), "äÿ");

    EXPECT_TRUE(send_text(stream.get(), "€x\xC3"));
    EXPECT_TRUE(send_text(stream.get(), "\xA4!"));
    EXPECT_EQ(link.heard(), "x\xE4!");
}

TEST(Stream, AnswersTheSenderOfTheLastDatagram) {
    const int server = icnet_open_server_udp_port(0);
    const int client = icnet_socket_udp_broadcast();
    icnet_socket_set_read_timeout(client, 10'000);
    const sockaddr_in address = address_of(server);
    const UniqueStream asking(uio_new_udp_socket(client, &address, kReadAndWrite));
    const UniqueStream answering(uio_new_udp_socket(server, &address, kReadAndWrite));
    ASSERT_TRUE(send_text(asking.get(), "?"));
    EXPECT_EQ(uio_get_byte(answering.get()), '?');
    ASSERT_TRUE(send_text(answering.get(), "!"));
    EXPECT_EQ(uio_get_byte(asking.get()), '!');
    EXPECT_EQ(icnet_socket_udp_close(server) + icnet_socket_udp_close(client), 0);
}

// Wine lets a datagram socket that asks to share bind beside one that did not forbid it.
TEST(Sockets, AServerPortIsOursAlone) {
    const int server = icnet_open_server_udp_port(0);
    ASSERT_NE(server, -1);
    sockaddr_in beside = address_of(server);
    beside.sin_addr.s_addr = htonl(INADDR_ANY);
    const SOCKET intruder = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    const BOOL share = TRUE;
    ASSERT_EQ(setsockopt(intruder, SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<const char*>(&share), sizeof share), 0);
    EXPECT_NE(bind(intruder, reinterpret_cast<const sockaddr*>(&beside), sizeof beside), 0);
    closesocket(intruder);
    icnet_socket_udp_close(server);
}

TEST(Sockets, ReportWhyTheyFail) {
    EXPECT_EQ(icnet_open_client_port(nullptr, 9), -1);
    EXPECT_EQ(errno, WSAECONNREFUSED);
    char address[8] = "x";
    EXPECT_EQ(icnet_get_ipaddr("", address, sizeof address), -1);
    EXPECT_STREQ(address, "");
    EXPECT_EQ(icnet_get_ipaddr("localhost", address, sizeof address), 0);
    EXPECT_STREQ(address, "127.0.0");
}

TEST(Sockets, WaitForDataAndAreNotInherited) {
    const Connection link;
    EXPECT_EQ(icnet_socket_wait_for_data(link.theirs, 0), 0);
    EXPECT_EQ(icnet_socket_send_keepalive(link.ours), 0);
    EXPECT_EQ(icnet_socket_wait_for_data(link.theirs, 10), 1);
    DWORD flags = 0;
    ASSERT_TRUE(GetHandleInformation(LongToHandle(link.ours), &flags));
    EXPECT_FALSE(flags & HANDLE_FLAG_INHERIT);
}

TEST(StringBuffer, GrowsWhenFilledAndCopiesOnlyWhatFits) {
    dbuf_t* buffer = dbuf_new(10);
    dbuf_append_string(buffer, "123456789");
    EXPECT_EQ(buffer->capacity, 10);
    dbuf_append_string(buffer, "0");
    EXPECT_EQ(buffer->capacity, 20);
    char text[4] = "";
    EXPECT_EQ(dbuf_get_string(buffer, 0, 4, text, sizeof text), 0);
    EXPECT_EQ(dbuf_get_string(buffer, 7, 3, text, sizeof text), 3);
    EXPECT_STREQ(text, "890");
    dbuf_delete(buffer);
    EXPECT_EQ(dbuf_append_string(nullptr, "x"), -22);
}

}  // namespace
