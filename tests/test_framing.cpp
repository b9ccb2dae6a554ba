#include "device/report_framing.h"
#include "support.h"

namespace {
const QByteArray kField1 =
    ":00000000 USERDATA.1.1 WR -2.5E+00 1.25E+00 3.0000001E-01 0E+00 0E+00 \r";

TEST(OutputReportsTest, LinesAreCutIntoReportsOfTheDeviceLength) {
    ASSERT_EQ(kField1.size(), 71);
    const std::vector<QByteArray> reports = OutputReports(kField1, 65);
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0], '\0' + kField1.left(64));
    // The one buffer is not cleared between reports: after its 7 bytes the second report
    // repeats the tail of the first.
    EXPECT_EQ(reports[1], '\0' + QByteArray("0E+00 \r") + kField1.mid(7, 57));

    const QByteArray read = ":00000000 USERDATA.1.1 RD\r";
    ASSERT_EQ(read.size(), 26);
    const std::vector<QByteArray> one = OutputReports(read, 65);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0], '\0' + read + QByteArray(38, '\0'));
    // A device that numbers its output reports gets its report ID in byte 0 of each.
    for (const QByteArray &numbered : OutputReports(kField1, 65, 5))
        EXPECT_EQ(numbered[0], '\x05');

    struct Case {
        qsizetype bytes;
        uint16_t length;
        size_t reports;
    };
    const Case cases[] = {{64, 65, 1}, {65, 65, 2}, {128, 65, 2}, {129, 65, 3},
                          {5, 2, 5},   {1, 2, 1},   {5, 1, 0},    {0, 65, 0}};
    for (const Case &c : cases) {
        const std::vector<QByteArray> cut = OutputReports(QByteArray(c.bytes, 'x'), c.length);
        EXPECT_EQ(cut.size(), c.reports) << c.bytes << " bytes in reports of " << c.length;
        for (const QByteArray &report : cut) {
            EXPECT_EQ(report.size(), c.length);
            EXPECT_EQ(report[0], '\0');
        }
    }
}

struct ReplyCase {
    const char *name;
    std::vector<QByteArray> reports;
    bool answered; // the last report completed a reply line (a refusal included)
    QByteArray slot;
    bool refused = false;
};

TEST(ReplyAssemblerTest, ReplyLinesAndTheirStatus) {
    const ReplyCase cases[] = {
        {"accepted write", {"xx 0 1\r\n"}, true, " 1"},
        {"text split over two reports",
         {"xx 0 -2.5E+00 1.25E+00 3.0000001E-01 0E+", "00 0E+00\r\n"},
         true,
         " -2.5E+00 1.25E+00 3.0000001E-01 0E+00 0E+00"},
        {"two words", {"xx 0 15 37.5\r"}, true, " 15 37.5"},
        {"no value", {"xx 0\r\n"}, true, " "},
        {"error status", {"xx 5 1\r\n"}, true, "", true},
        {"hexadecimal zero", {"xx 0x0 Brix\r"}, true, " Brix"},
        {"status 00", {"xx 00 a\r"}, true, " a"},
        {"status -0", {"xx -0 a\r"}, true, " a"},
        {"status 1", {"xx 1 a\r"}, true, "", true},
        {"status -1", {"xx -1 a\r"}, true, "", true},
        {"status +1", {"xx +1 a\r"}, true, "", true},
        {"status 0x1", {"xx 0x1 a\r"}, true, "", true},
        {"status 08 reads as octal 0", {"xx 08 a\r"}, true, " a"},
        {"text up to the first zero byte", {QByteArray("xx 0 ab\r\0zz\r", 12)}, true, " ab"},
        {"zero bytes end a report's text", {QByteArray("xx 0 a\0\r", 8), "b\r"}, true, " ab"},
        {"no line end yet", {"xx 0 1"}, false, ""},
        {"CR LF split over two reports is one line end", {"xx 0 1\r", "\n"}, false, " 1"},
        {"only one LF joins the CR before it", {"xx 0 1\r", "\n", "\n"}, false, " 1"},
        {"spaces inside the text stay", {"  xx   0 a  b  \r\n"}, true, " a  b"},
        {"extra spaces before the status", {"xx  0 1\r"}, true, " 1"},
        // Lines that are no reply lines are no answer at all: neither a reply nor a refusal.
        {"blank line", {"\r\n"}, false, ""},
        {"one word", {"OK\r"}, false, ""},
        {"status not a number", {"xx ok a\r"}, false, ""},
        {"status a sign alone", {"xx - a\r"}, false, ""},
        {"a second line end inside", {"xx 0 1\rxx 0 2\r"}, false, ""},
        {"a tab inside", {"xx 0 a\tb\r"}, false, ""},
        {"noise", {QByteArray("\x01\x7F~garbage\r\n")}, false, ""},
        {"a blank line after a reply leaves it in the slot", {"xx 0 2\r", "\r\n"}, false, " 2"},
        {"noise after a refusal leaves the refusal", {"xx 1\r\n", "xx ?\r\n"}, false, "", true},
    };
    for (const ReplyCase &c : cases) {
        ReplyAssembler assembler;
        bool answered = false;
        for (const QByteArray &report : c.reports)
            answered = assembler.HidDeviceData(report);
        EXPECT_EQ(answered, c.answered) << c.name;
        EXPECT_EQ(assembler.TakeReply(), c.slot) << c.name;
        EXPECT_EQ(assembler.TakeReply(), QByteArray()) << c.name << ": the slot is emptied";
        EXPECT_EQ(assembler.TakeRefusal(), c.refused) << c.name;
    }
}

TEST(ReplyAssemblerTest, SlotBufferAndSend) {
    ReplyAssembler assembler;
    assembler.HidDeviceData("xx 0 1\r\n");
    assembler.HidDeviceData("xx 0 2\r\n"); // a new line replaces one nobody took
    EXPECT_EQ(assembler.slot(), QByteArray(" 2"));
    assembler.CommandSent(); // a reply to an earlier command is never taken for the next one
    EXPECT_EQ(assembler.TakeReply(), QByteArray());

    // Bytes of an unfinished line wait for the rest.
    assembler.HidDeviceData("xx 0 ab");
    EXPECT_EQ(assembler.buffer(), QByteArray("xx 0 ab"));
    assembler.HidDeviceData("cd\n");
    EXPECT_EQ(assembler.TakeReply(), QByteArray(" abcd"));

    // A late reply split across the next command: its first part came before the command was
    // sent, the rest after. Neither part is taken for the new command's answer, which comes next.
    assembler.HidDeviceData("xx 0 ");
    assembler.CommandSent();
    EXPECT_TRUE(assembler.buffer().isEmpty());
    EXPECT_FALSE(assembler.HidDeviceData("1\r"));
    EXPECT_EQ(assembler.TakeReply(), QByteArray());
    EXPECT_FALSE(assembler.TakeRefusal());
    EXPECT_TRUE(assembler.HidDeviceData("\nxx 0 2\r"));
    EXPECT_EQ(assembler.TakeReply(), QByteArray(" 2"));
    // A CR seen before the command was sent: the LF after it is that line's end, not a blank
    // line of its own.
    assembler.CommandSent();
    EXPECT_FALSE(assembler.HidDeviceData("\n"));
    EXPECT_TRUE(assembler.HidDeviceData("xx 0 3\r\n"));
    EXPECT_EQ(assembler.TakeReply(), QByteArray(" 3"));

    // A device that never ends its line cannot fill memory.
    for (int i = 0; i < 2000; ++i)
        assembler.HidDeviceData(QByteArray(64, 'g'));
    EXPECT_LE(assembler.buffer().size(), ReplyAssembler::kMaxLineBytes + 64);
}

TEST(ReplyStatusTest, ReadsLikeStrtoulBaseZero) {
    const std::pair<const char *, unsigned long> cases[] = {
        {"0", 0},     {"00", 0}, {"0x0", 0}, {"-0", 0},  {"1", 1},     {"0x1", 1}, {"010", 8},
        {"0x1A", 26}, {"+5", 5}, {"", 0},    {"abc", 0}, {"12ab", 12}, {"0x", 0},  {"-1", ~0ul},
    };
    for (const auto &[word, status] : cases)
        EXPECT_EQ(ReplyStatus(QByteArray(word)), status) << word;
    // Only a word that begins with a number is a status at all.
    for (const char *word : {"0", "-0", "+1", " 7", "0x", "12ab"})
        EXPECT_TRUE(IsStatusWord(word)) << word;
    for (const char *word : {"", "abc", "-", "+x", "x0", ".5"})
        EXPECT_FALSE(IsStatusWord(word)) << word;
}

TEST(OutputReportLengthTest, FromTheReportDescriptor) {
    struct Case {
        const char *name;
        QByteArray descriptor;
        int length;
        uint8_t outputId = 0;
    };
    const Case cases[] = {
        {"vendor page, 64-byte input and output",
         QByteArray::fromHex("0600ff0901a101"   // usage page vendor, usage 1, collection
                             "150026ff00"       // logical 0..255
                             "7508954009018102" // size 8, count 64, usage, input
                             "7508954009029102" // size 8, count 64, usage, output
                             "c0"),
         65},
        {"numbered reports: the largest output counts",
         QByteArray::fromHex("0600ff0901a101"
                             "8501750895200901910285027508953f09029102"
                             "c0"),
         64, 2},
        {"bits rounded up to bytes",
         QByteArray::fromHex("750195039102"
                             "750595019103"),
         2},
        {"push and pop keep the globals", QByteArray::fromHex("75089510a4750195089102b49102"), 18},
        {"input only", QByteArray::fromHex("0600ff0901a1017508954009018102c0"), 0},
        {"empty", QByteArray(), 0},
        {"cut off inside an item", QByteArray::fromHex("7508954091"), 0},
        {"long item skipped",
         QByteArray::fromHex("fe0200aabb7508950891"
                             "02"),
         9},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(OutputReportLength(c.descriptor), c.length) << c.name;
        EXPECT_EQ(ParseReportDescriptor(c.descriptor).outputReportId, c.outputId) << c.name;
    }
}
} // namespace
