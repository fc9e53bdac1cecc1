// Fuzz target for the whole filter: input bytes in, output and report bytes out, with
// the ending, the record structure, chunking, consoles and write faults checked, and
// the run on two threads compared with the serial run.
// SPDX-License-Identifier: MIT
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "check.hpp"
#include "driver.hpp"
#include "memory_streams.hpp"

namespace {

using fuzz::require;

constexpr std::string_view marker_text = "adjusted point";
constexpr std::string_view error_text = "error in frmxyz()";
constexpr std::string_view stop_text = "\r\nReturn code 666\r\n\r\n";

struct outcome {
    int status = -1;
    std::string out;
    std::string err;

    bool operator==(const outcome&) const = default;
};

// How the streams of one run behave.
struct conditions {
    std::size_t chunk = 65536;            // bytes delivered per read at most
    std::size_t write_limit = SIZE_MAX;   // bytes taken per write at most
    std::size_t write_fail_at = SIZE_MAX; // writes fail from this byte of output on
    int write_errno = 0;                  // with this errno (0: they take nothing)
    std::size_t read_fail_at = SIZE_MAX;  // reads fail with EIO from this byte of input on
    bool interrupt = false;               // every other read and every third write is
                                          // interrupted by a signal first
    bool threads = false;                 // the writes may go to a writer thread
};

// The memory streams with interrupted calls and a failing input added, and a log of
// every read and write (size and result) in the order they were made.
class flaky_streams final : public listing::streams {
public:
    flaky_streams(listing::testing::memory_streams& inner, const conditions& c)
        : inner_(inner), c_(c)
    {
    }

    long read_input(char* buffer, std::size_t size) override
    {
        if (c_.interrupt && reads_++ % 2 == 0) {
            errno = EINTR;
            return -1;
        }
        if (c_.read_fail_at != SIZE_MAX) {
            if (delivered_ >= c_.read_fail_at) {
                errno = EIO;
                return -1;
            }
            size = std::min(size, c_.read_fail_at - delivered_);
        }
        const long n = inner_.read_input(buffer, size);
        delivered_ += static_cast<std::size_t>(n);
        log('r', size, n);
        return n;
    }

    long write(int fd, const char* data, std::size_t size) override
    {
        if (c_.interrupt && writes_++ % 3 == 0) {
            errno = EINTR;
            return -1;
        }
        const long n = inner_.write(fd, data, size);
        const int error = errno;
        log(fd == 1 ? 'o' : 'e', size, n);
        errno = error;
        return n;
    }

    bool is_character_device(int fd) override { return inner_.is_character_device(fd); }

    [[noreturn]] void exit(int status) override { inner_.exit(status); }

    bool may_use_threads() override { return c_.threads; }

    // Read only once the run has ended.
    const std::string& calls() const { return calls_; }

private:
    // Reads come from the calling thread and writes from the writer thread, in turn.
    void log(char what, std::size_t size, long result)
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        calls_ += what + std::to_string(size) + "=" + std::to_string(result) + " ";
    }

    listing::testing::memory_streams& inner_;
    const conditions& c_;
    std::size_t delivered_ = 0;
    unsigned reads_ = 0;
    unsigned writes_ = 0;
    std::mutex mutex_;
    std::string calls_;
};

// Runs the filter on the input under the given conditions; calls, when given, receives
// the log of its reads and writes.
outcome run_one(std::string_view input, const conditions& c, std::string* calls)
{
    listing::testing::memory_streams io{std::string(input), c.chunk};
    if (c.write_limit != SIZE_MAX || c.write_fail_at != SIZE_MAX)
        io.fail_output(c.write_fail_at, c.write_errno, c.write_limit);
    flaky_streams flaky(io, c);
    outcome o;
    o.status = listing::testing::status_of([&flaky] { listing::run(flaky); });
    o.out = io.out;
    o.err = io.err;
    if (calls)
        *calls = flaky.calls();
    return o;
}

// Runs the filter serially and with its writes on a writer thread: both runs give the
// same bytes and status, through the same reads and writes in the same order.
outcome run(std::string_view input, conditions c = {})
{
    std::string serial_calls;
    std::string threaded_calls;
    c.threads = false;
    const outcome serial = run_one(input, c, &serial_calls);
    c.threads = true;
    const outcome threaded = run_one(input, c, &threaded_calls);
    require(threaded == serial, "the same run on two threads");
    require(threaded_calls == serial_calls, "the same reads and writes on two threads");
    return serial;
}

outcome run_console(std::string_view input, bool output_is_device)
{
    fuzz::console_streams io(input, output_is_device);
    outcome o;
    try {
        listing::run(io);
    } catch (const fuzz::console_streams::ended& end) {
        o.status = end.status;
    }
    o.out = io.out;
    o.err = io.err;
    return o;
}

// The header records of the input, one per line: the text before the first CR or LF,
// cut at 80 bytes and filled with blanks.
std::vector<std::string> header_records(std::string_view input)
{
    std::vector<std::string> records;
    std::size_t at = 0;
    while (at < input.size()) {
        std::size_t lf = input.find('\n', at);
        if (lf == std::string_view::npos)
            lf = input.size();
        std::string_view line = input.substr(at, lf - at);
        line = line.substr(0, std::min(line.find('\r'), std::size_t{80}));
        std::string record(line);
        record.resize(80, ' ');
        records.push_back(record);
        at = lf + 1;
    }
    return records;
}

// Whether a field of a result line is `width` asterisks, or blanks, an optional minus
// sign and at least `min_digits` digits, right-justified.
bool is_field(std::string_view f, std::size_t min_digits)
{
    if (f.find_first_not_of('*') == std::string_view::npos)
        return true;
    std::size_t i = f.find_first_not_of(' ');
    if (i == std::string_view::npos)
        return false;
    if (f[i] == '-')
        ++i;
    const std::string_view digits = f.substr(i);
    return digits.size() >= min_digits && digits.find_first_not_of("0123456789") == std::string_view::npos;
}

// The value of a field that holds digits and no sign, or -1.
long field_value(std::string_view f)
{
    const std::size_t i = f.find_first_not_of(' ');
    if (i == std::string_view::npos || f.find_first_not_of("0123456789", i) != std::string_view::npos)
        return -1;
    return std::stol(std::string(f.substr(i)));
}

// Whether t is the text of a result line: 33 blanks, then degrees, minutes and seconds
// counts of a latitude and a longitude that are angles, their letters, and the height.
bool is_result(std::string_view t)
{
    if (t.size() != 65 || t.substr(0, 33) != std::string(33, ' '))
        return false;
    const std::string_view f = t.substr(33);
    const bool fields = is_field(f.substr(0, 2), 2) && is_field(f.substr(2, 2), 2) &&
                        is_field(f.substr(4, 7), 7) && (f[11] == 'N' || f[11] == 'S') &&
                        is_field(f.substr(12, 3), 3) && is_field(f.substr(15, 2), 2) &&
                        is_field(f.substr(17, 7), 7) && (f[24] == 'E' || f[24] == 'W') &&
                        is_field(f.substr(25, 7), 3);
    if (!fields)
        return false;
    // Latitude at most 90 degrees, longitude at most 180, minutes below 60 and seconds
    // at most 60 (rounding may carry a second just below 60 up to it).
    const long lat_deg = field_value(f.substr(0, 2));
    const long lon_deg = field_value(f.substr(12, 3));
    return lat_deg >= 0 && lat_deg <= 90 && lon_deg >= 0 && lon_deg <= 180 &&
           field_value(f.substr(2, 2)) >= 0 && field_value(f.substr(2, 2)) < 60 &&
           field_value(f.substr(15, 2)) >= 0 && field_value(f.substr(15, 2)) < 60 &&
           field_value(f.substr(4, 7)) >= 0 && field_value(f.substr(4, 7)) <= 6000000 &&
           field_value(f.substr(17, 7)) >= 0 && field_value(f.substr(17, 7)) <= 6000000;
}

bool starts(std::string_view s, std::size_t at, std::string_view prefix)
{
    return s.substr(at, prefix.size()) == prefix;
}

// Checks that standard output is a whole number of records in input order (markers
// each followed by up to two result lines, perhaps the error line), then at most the
// stop message and the owed CR LF, as the status requires. Returns where each record,
// advance sequence included, ends.
std::vector<std::size_t> check_records(std::string_view input, const outcome& o, bool console)
{
    const std::vector<std::string> headers = header_records(input);
    const std::string_view out = o.out;
    std::vector<std::size_t> ends;
    std::size_t at = 0;
    std::size_t next_line = 0;  // the first input line a marker may come from
    int results = 2;            // result lines since the last marker
    bool markers = false;
    bool error_line = false;
    while (at < out.size() && !error_line) {
        const bool pending = !ends.empty();
        if (pending && out.substr(at) == "\r\n")
            break;
        if (results < 2) {
            // A result line or the error line, each after its owed CR LF.
            require(starts(out, at, "\r\n"), "a CR LF in front of a result or error line");
            at += 2;
            if (starts(out, at, error_text)) {
                at += error_text.size();
                error_line = true;
            } else {
                require(is_result(out.substr(at, 65)), "a result line");
                at += 65;
                ++results;
            }
            ends.push_back(at);
            continue;
        }
        // A marker: its advance sequence tells the class of its column 1.
        char column1 = 'x';
        if (starts(out, at, "\r\n\f\b \r")) {
            column1 = '1';
            at += 6;
        } else if (starts(out, at, pending ? "\r\n\r\n" : "\r\n")) {
            column1 = '0';
            at += pending ? 4 : 2;
        } else if (starts(out, at, "\r")) {
            // A lone CR: a marker text never starts with LF.
            require(!starts(out, at, "\r\n") || pending, "a marker's advance sequence");
            if (pending && starts(out, at, "\r\n")) {
                at += 2;
            } else {
                column1 = '+';
                at += 1;
            }
        } else {
            require(!pending, "a marker's advance sequence");
        }
        require(out.size() - at >= 79, "a whole marker text");
        const std::string_view text = out.substr(at, 79);
        at += 79;
        bool found = false;
        while (!found && next_line < headers.size()) {
            const std::string_view h = headers[next_line++];
            const char cls = h[0] == '1' || h[0] == '0' || h[0] == '+' ? h[0] : 'x';
            found = cls == column1 && h.substr(1) == text && h.find(marker_text) != std::string_view::npos;
        }
        require(found, "a marker that an input line holds, in order");
        // Its two triples take at least a line each.
        next_line += 2;
        markers = true;
        results = 0;
        ends.push_back(at);
    }

    const std::string_view rest = out.substr(at);
    if (o.status == 666) {
        require(error_line && rest == stop_text, "the stop after the error line");
    } else {
        require(!error_line, "the error line only before the stop");
        require(rest == (ends.empty() ? "" : "\r\n"), "the owed CR LF at the end");
    }
    if (o.status == 0)
        require(!markers || results == 2, "a normal end after whole triples only");
    // A console's overlong line may also end a header read.
    if (o.status == 1 && !(console && fuzz::report_code(o.err) == "F6407"))
        require(markers && results < 2, "a failure only inside a marker's triples");
    return ends;
}

// Every run ends in one of the three ways, with its status, and the report bytes, if
// any, are exactly one row of the report table.
void check_ending(const outcome& o, bool console)
{
    require(o.status == 0 || o.status == 666 || o.status == 1, "status 0, 666 or 1");
    if (o.status == 1) {
        require(fuzz::is_reading_report(fuzz::report_code(o.err), console),
                "a failure writes one report of reading or arithmetic");
    } else {
        require(o.err.empty(), "nothing on standard error without a failure");
    }
}

// Output failing from byte fail_at on: the bytes before it are those of the run
// without the fault. A full device or a refusal ends the run at the first record it
// cuts short; any other failure loses the bytes and the run goes on to its own end.
void check_write_fault(std::string_view input, const outcome& whole,
                       const std::vector<std::size_t>& ends, std::size_t fail_at, int fail_errno,
                       std::size_t chunk)
{
    conditions c;
    c.chunk = chunk;
    c.write_fail_at = fail_at;
    c.write_errno = fail_errno;
    const outcome cut = run(input, c);
    outcome expected = whole;
    expected.out.resize(std::min(fail_at, whole.out.size()));
    const bool record_cut = !ends.empty() && ends.back() > fail_at;
    if (record_cut && fail_errno != EPIPE) {
        expected.status = 1;
        expected.err = fuzz::report_text(fail_errno == EACCES ? "F6421" : "F6422");
    }
    require(cut == expected, "the run with a failing output");
}

// Input failing from byte fail_at on: a run that needs no byte from there on ends as
// without the fault; any other ends with F6500 after the records it wrote before,
// and the CR LF it owed.
void check_read_fault(std::string_view input, const outcome& whole, std::size_t fail_at,
                      std::size_t chunk)
{
    conditions c;
    c.chunk = chunk;
    c.read_fail_at = fail_at;
    const outcome cut = run(input, c);
    if (cut == whole)
        return;
    require(cut.status == 1 && cut.err == fuzz::report_text("F6500"), "a failed read is F6500");
    std::string_view out = cut.out;
    if (out.size() >= 2 && out.substr(out.size() - 2) == "\r\n")
        out.remove_suffix(2);
    require(std::string_view(whole.out).substr(0, out.size()) == out,
            "the records before a failed read are those of the whole run");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t hash = fuzz::input_hash(data, size);

    const outcome whole = run(input);
    check_ending(whole, false);
    const std::vector<std::size_t> ends = check_records(input, whole, false);

    // The bytes of the input and of the output may arrive in any blocks.
    conditions bytewise;
    bytewise.chunk = 1;
    bytewise.write_limit = 3;
    require(run(input, bytewise) == whole, "the same bytes read byte by byte");
    conditions blocks;
    blocks.chunk = 1 + hash % 200;
    blocks.write_limit = 1 + (hash >> 8) % 7;
    blocks.interrupt = true;
    require(run(input, blocks) == whole, "the same bytes read in other blocks, interrupted");

    const int errnos[] = {ENOSPC, 0, EACCES, EPIPE};
    // Small reads, so that the writer thread starts on most inputs.
    check_write_fault(input, whole, ends, (hash >> 16) % (whole.out.size() + 1),
                      errnos[(hash >> 40) % 4], 1 + (hash >> 44) % 64);
    check_read_fault(input, whole, (hash >> 24) % (input.size() + 1), 1 + (hash >> 50) % 64);

    // Input from a console: its own rules for long lines and Ctrl-Z, the same records.
    const outcome console = run_console(input, false);
    check_ending(console, true);
    check_records(input, console, true);
    // Input and output both consoles: line ends are paid by reads as well.
    check_ending(run_console(input, true), true);
    return 0;
}
