// The installed filter function against the program: same bytes, reports, statuses and writes.
// SPDX-License-Identifier: MIT
#include <cerrno>
#include <cfenv>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <xyz2geo/filter.hpp>
#include <xyz2geo/geodesy.hpp>

#include "descriptors.hpp"

extern char** environ;

namespace {

std::string read_file(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The program run on a file as its standard input, its output and error in files.
xyz2geo::filter_result run_program(const std::filesystem::path& input)
{
    const int in = ::open(input.c_str(), O_RDONLY);
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    EXPECT_TRUE(in >= 0 && out && err);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in, 0);
    posix_spawn_file_actions_adddup2(&actions, ::fileno(out), 1);
    posix_spawn_file_actions_adddup2(&actions, ::fileno(err), 2);
    char* argv[] = {const_cast<char*>(XYZ2GEO_PROGRAM), nullptr};
    pid_t pid = 0;
    int wait_status = 0;
    EXPECT_EQ(::posix_spawn(&pid, XYZ2GEO_PROGRAM, &actions, nullptr, argv, environ), 0);
    EXPECT_EQ(::waitpid(pid, &wait_status, 0), pid);
    posix_spawn_file_actions_destroy(&actions);
    xyz2geo::filter_result r{{}, {}, WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1};
    ::lseek(::fileno(out), 0, SEEK_SET);
    ::lseek(::fileno(err), 0, SEEK_SET);
    r.standard_output = listing::testing::read_all(::fileno(out));
    r.standard_error = listing::testing::read_all(::fileno(err));
    std::fclose(out);
    std::fclose(err);
    ::close(in);
    return r;
}

// Output functions that collect what they are given.
struct collected {
    std::string out;
    std::string err;
    xyz2geo::output_function to_out = [this](std::string_view b) { return out.append(b), 0; };
    xyz2geo::output_function to_err = [this](std::string_view b) { return err.append(b), 0; };
};

std::vector<std::filesystem::path> fixtures()
{
    std::vector<std::filesystem::path> inputs;
    for (const auto& entry : std::filesystem::directory_iterator(XYZ2GEO_GOLDEN))
        if (entry.path().extension() == ".in")
            inputs.push_back(entry.path());
    inputs.push_back(std::filesystem::path(XYZ2GEO_EXAMPLES) / "listing.in");
    return inputs;
}

// Every fixture through the program and through the three forms of the function: the
// bytes in memory, the streaming form fed 7 bytes at a time, and a file descriptor.
TEST(run, gives_what_the_program_gives_for_every_fixture)
{
    const auto inputs = fixtures();
    ASSERT_GT(inputs.size(), 20u);
    for (const auto& input : inputs) {
        SCOPED_TRACE(input.filename().string());
        const xyz2geo::filter_result program = run_program(input);
        const std::string listing = read_file(input);

        const xyz2geo::filter_result r = xyz2geo::run(listing);
        EXPECT_EQ(r.standard_output, program.standard_output);
        EXPECT_EQ(r.standard_error, program.standard_error);
        EXPECT_EQ(r.status & 0xff, program.status);
        EXPECT_TRUE(r.status == 0 || r.status == 1 || r.status == 666) << r.status;

        collected streamed;
        std::size_t at = 0;
        const int status = xyz2geo::run_streaming(
            [&](char* buffer, std::size_t capacity) {
                const std::size_t n = std::min({capacity, std::size_t{7}, listing.size() - at});
                listing.copy(buffer, n, at);
                at += n;
                return static_cast<std::ptrdiff_t>(n);
            },
            streamed.to_out, streamed.to_err);
        EXPECT_EQ(streamed.out, program.standard_output);
        EXPECT_EQ(streamed.err, program.standard_error);
        EXPECT_EQ(status, r.status);

        collected from_fd;
        const int fd = ::open(input.c_str(), O_RDONLY);
        ASSERT_GE(fd, 0);
        EXPECT_EQ(xyz2geo::run_streaming(fd, from_fd.to_out, from_fd.to_err), r.status);
        ::close(fd);
        EXPECT_EQ(from_fd.out, program.standard_output);
        EXPECT_EQ(from_fd.err, program.standard_error);
    }
}

const std::string marker = " adjusted point\n";
const std::string marker_text = "adjusted point" + std::string(65, ' ');
const std::string first_result = std::string(33, ' ') + "49084203835N012523883148E 668964";

// The writes of a run one by one, each tagged with its stream: a report on standard
// error comes before the line end that standard output owes.
TEST(run_streaming, calls_the_functions_once_per_write_in_the_program_order)
{
    const struct {
        std::string input;
        std::vector<std::string> writes;  // "1:" standard output, "2:" standard error
        int status;
    } rows[] = {
        {"", {}, 0},
        {marker + "4075539.506 931735.388 4801629.450\n4075539.506 931735.388 4801629.450\n",
         {"1:" + marker_text, "1:\r\n" + first_result, "1:\r\n" + first_result, "1:\r\n"},
         0},
        {marker,
         {"1:" + marker_text,
          "2:\r\nrun-time error F6501: READ(CON)\r\n- end of file encountered\r\n", "1:\r\n"},
         1},
        {marker + "10000 0 10000\n",
         {"1:" + marker_text, "1:\r\nerror in frmxyz()", "1:\r\n", "1:Return code 666\r\n",
          "1:\r\n"},
         666},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.input);
        std::vector<std::string> writes;
        const auto log = [&](const char* tag) {
            return [&writes, tag](std::string_view bytes) {
                writes.push_back(tag + std::string(bytes));
                return 0;
            };
        };
        std::string_view rest = row.input;
        const int status = xyz2geo::run_streaming(
            [&](char* buffer, std::size_t capacity) {
                const std::size_t n = rest.copy(buffer, capacity);
                rest.remove_prefix(n);
                return static_cast<std::ptrdiff_t>(n);
            },
            log("1:"), log("2:"));
        EXPECT_EQ(status, row.status);
        EXPECT_EQ(writes, row.writes);
    }
}

// A failed write of standard output is answered as the program answers the same
// failure of write(2). Only the text of a record counts: when the write of a record
// with its control bytes fails, the text is offered again on its own, so here the
// second and the third write fail.
TEST(run_streaming, answers_a_failed_write_as_the_program_does)
{
    const std::string listing =
        marker + "4075539.506 931735.388 4801629.450\n4075539.506 931735.388 4801629.450\n";
    const std::string f6422 =
        "\r\nrun-time error F6422: WRITE(CON)\r\n- no space left on device\r\n";
    const std::string f6421 =
        "\r\nrun-time error F6421: WRITE(CON)\r\n- file read-only or locked against writing\r\n";
    const struct {
        int error;  // the answer to the second record's writes
        std::string out, err;
        int status;
    } rows[] = {
        {ENOSPC, marker_text + "\r\n", f6422, 1},
        {EDQUOT, marker_text + "\r\n", f6422, 1},
        {EFBIG, marker_text + "\r\n", f6422, 1},
        {EACCES, marker_text + "\r\n", f6421, 1},
        {EPERM, marker_text + "\r\n", f6421, 1},
        // Lost, and the run goes on: the owed line end of the lost record is still paid.
        {EPIPE, marker_text + "\r\n" + first_result + "\r\n", "", 0},
        {EIO, marker_text + "\r\n" + first_result + "\r\n", "", 0},
        {-5, marker_text + "\r\n" + first_result + "\r\n", "", 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.error);
        collected c;
        int writes = 0;
        const xyz2geo::output_function out = [&](std::string_view bytes) {
            ++writes;
            if (writes == 2 || writes == 3)
                return row.error;
            c.out.append(bytes);
            return 0;
        };
        std::string_view rest = listing;
        const int status = xyz2geo::run_streaming(
            [&](char* buffer, std::size_t capacity) {
                const std::size_t n = rest.copy(buffer, capacity);
                rest.remove_prefix(n);
                return static_cast<std::ptrdiff_t>(n);
            },
            out, c.to_err);
        EXPECT_EQ(status, row.status);
        EXPECT_EQ(c.out, row.out);
        EXPECT_EQ(c.err, row.err);
    }

    // An interrupted write is offered again, and nothing is lost.
    collected c;
    bool interrupted = false;
    const xyz2geo::output_function out = [&](std::string_view bytes) {
        if (!interrupted && bytes.size() > 60) {
            interrupted = true;
            return EINTR;
        }
        c.out.append(bytes);
        return 0;
    };
    std::string_view rest = listing;
    EXPECT_EQ(xyz2geo::run_streaming(
                  [&](char* buffer, std::size_t capacity) {
                      const std::size_t n = rest.copy(buffer, capacity);
                      rest.remove_prefix(n);
                      return static_cast<std::ptrdiff_t>(n);
                  },
                  out, c.to_err),
              0);
    EXPECT_EQ(c.out, xyz2geo::run(listing).standard_output);
}

TEST(run_streaming, reports_a_failed_read)
{
    const std::string f6500 =
        "\r\nrun-time error F6500: READ(CON)\r\n- file not open for reading or file locked\r\n";
    // -1, any other negative value, and more bytes than there was room for.
    for (int answer : {-1, -7, 1}) {
        SCOPED_TRACE(answer);
        collected c;
        int reads = 0;
        const int status = xyz2geo::run_streaming(
            [&](char* buffer, std::size_t capacity) -> std::ptrdiff_t {
                if (++reads > 1)
                    return answer < 0 ? answer : static_cast<std::ptrdiff_t>(capacity) + 1;
                return static_cast<std::ptrdiff_t>(marker.copy(buffer, capacity));
            },
            c.to_out, c.to_err);
        EXPECT_EQ(status, 1);
        EXPECT_EQ(c.out, marker_text + "\r\n");
        EXPECT_EQ(c.err, f6500);
    }
    collected c;
    EXPECT_EQ(xyz2geo::run_streaming(-1, c.to_out, c.to_err), 1);
    EXPECT_EQ(c.err, f6500);
}

// A result record written from the installed conversion's fields, as a caller would.
std::string record_from_fields(const xyz2geo::geodetic_position& p)
{
    const auto lat = xyz2geo::split_angle(p.latitude_rad);
    const auto lon = xyz2geo::split_angle(p.longitude_rad);
    char line[80];
    std::snprintf(line, sizeof line, "%33s%02d%02d%07lld%c%03d%02d%07lld%c%7.3lld", "",
                  lat->degrees, lat->minutes,
                  static_cast<long long>(*xyz2geo::seconds_count(lat->seconds)),
                  lat->sign > 0 ? 'N' : 'S', lon->degrees, lon->minutes,
                  static_cast<long long>(*xyz2geo::seconds_count(lon->seconds)),
                  lon->sign > 0 ? 'E' : 'W',
                  static_cast<long long>(*xyz2geo::height_mm(p.height_m)));
    return line;
}

// Points all over the globe, near the poles and on the rounding carries: the fields of
// the installed conversion print as the filter's records, digit for digit.
TEST(run, prints_the_fields_of_the_installed_conversion)
{
    const xyz2geo::ellipsoid grs80 = xyz2geo::ellipsoid::grs80();
    std::vector<xyz2geo::cartesian_position> points = {
        {4395920.193, 854480.326, 4526540.531},
        {-4667739.625, 2560809.650, -3500323.249},
        {-6378137, -0.0, 0},
        {0, 0, 6356752.314},
    };
    for (double lat = -90; lat <= 90; lat += 2.25)
        for (double lon = -180; lon <= 180; lon += 7.2)
            for (double h : {-123.4567, 0.0004, 8848.86})
                points.push_back(xyz2geo::to_cartesian_deg(grs80, lat, lon, h));
    for (double near_pole : {88.9999999, 89.5, 89.9999, -89.99999999})
        points.push_back(xyz2geo::to_cartesian_deg(grs80, near_pole, 33.3, 42.0));
    if (points.size() % 2)
        points.push_back(points.front());

    std::string listing;
    std::string expected;
    char triple[100];
    for (std::size_t i = 0; i < points.size(); i += 2) {
        listing += marker;
        expected += (i ? "\r\n" : "") + marker_text;
        for (std::size_t k = i; k < i + 2; ++k) {
            const xyz2geo::cartesian_position& c = points[k];
            std::snprintf(triple, sizeof triple, "%.17g %.17g %.17g\n", c.x_m, c.y_m, c.z_m);
            listing += triple;
            const xyz2geo::geodetic_result g = xyz2geo::to_geodetic(grs80, c.x_m, c.y_m, c.z_m);
            ASSERT_TRUE(g.position) << triple;
            expected += "\r\n" + record_from_fields(*g.position);
        }
    }
    const xyz2geo::filter_result r = xyz2geo::run(listing);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.standard_error, "");
    EXPECT_EQ(r.standard_output, expected + "\r\n");
}

// Eight threads at once, each on a listing of its own many times over; every run gives
// the result that the same listing gave alone.
TEST(run, runs_on_eight_threads_at_once)
{
    const xyz2geo::ellipsoid grs80 = xyz2geo::ellipsoid::grs80();
    std::vector<std::string> listings;
    char triple[100];
    for (int t = 0; t < 8; ++t) {
        std::string listing;
        for (int i = 0; i < 300; ++i) {
            const auto c = xyz2geo::to_cartesian_deg(grs80, -89.0 + 0.59 * i, 10.0 * t - 35.5 + i,
                                                     100.0 * t + i);
            std::snprintf(triple, sizeof triple, "%.17g %.17g %.17g\n", c.x_m, c.y_m, c.z_m);
            listing += marker + triple + triple;
        }
        // Each ends its own way: normally, with a report or with the stop.
        if (t % 3 == 1)
            listing += marker + "0 0 0\n";
        if (t % 3 == 2)
            listing += marker + "10000 0 10000\n";
        listings.push_back(listing);
    }
    std::vector<xyz2geo::filter_result> alone;
    for (const std::string& listing : listings)
        alone.push_back(xyz2geo::run(listing));
    EXPECT_EQ(alone[0].status, 0);
    EXPECT_EQ(alone[1].status, 1);
    EXPECT_EQ(alone[2].status, 666);

    std::vector<int> mismatches(8, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&, t] {
            for (int round = 0; round < 20; ++round) {
                const xyz2geo::filter_result r = xyz2geo::run(listings[t]);
                if (r.standard_output != alone[t].standard_output ||
                    r.standard_error != alone[t].standard_error || r.status != alone[t].status)
                    ++mismatches[t];
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(mismatches, std::vector<int>(8, 0));
}

// A caller that traps floating-point exceptions (and, for the filter, rounds upward):
// the conversion of an ordinary point and the filter's faults trap nothing, the digits
// are those of the default environment, and the caller's environment and errno are
// there afterwards.
TEST(run, keeps_the_callers_floating_point_environment)
{
    const std::string listings[] = {
        marker + "4075539.506 931735.388 4801629.450\n-2694045.0 -4293642.0 3857878.0\n",
        marker + "0 0 0\n",              // M6101
        marker + "42697.672916119336 0 1e-5\n",  // M6103
        marker + "1e-100 0 1e300\n",     // M6104
        marker + "1e16 0 0\n",           // M6101 in the rounding of the height
        marker + "10000 0 10000\n",      // the stop
    };
    std::vector<xyz2geo::filter_result> in_default;
    for (const std::string& listing : listings)
        in_default.push_back(xyz2geo::run(listing));
    const xyz2geo::geodetic_result point_in_default =
        xyz2geo::to_geodetic(xyz2geo::ellipsoid::grs80(), 4075539.506, 931735.388, 4801629.450);

    // AArch64 leaves traps optional and most of its processors (and qemu) have none:
    // there feenableexcept fails, and the rest of the environment is checked.
    constexpr int traps = FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW;
    const bool trapping = feenableexcept(traps) != -1;
#if defined(__x86_64__) || defined(__i386__)
    ASSERT_TRUE(trapping);
#endif
    // The conversion assumes rounding to nearest; the filter sets it up itself.
    const xyz2geo::geodetic_result point =
        xyz2geo::to_geodetic(xyz2geo::ellipsoid::grs80(), 4075539.506, 931735.388, 4801629.450);
    ASSERT_EQ(std::fesetround(FE_UPWARD), 0);
    errno = 4711;
    std::vector<xyz2geo::filter_result> trapped;
    for (const std::string& listing : listings)
        trapped.push_back(xyz2geo::run(listing));
    collected c;
    const int fd = ::open("/dev/null", O_RDONLY);
    const int streamed = xyz2geo::run_streaming(fd, c.to_out, c.to_err);
    ::close(fd);

    const int traps_after = fegetexcept();
    const int rounding_after = std::fegetround();
    const int errno_after = errno;
    fedisableexcept(traps);
    std::fesetround(FE_TONEAREST);

    EXPECT_EQ(traps_after, trapping ? traps : 0);
    EXPECT_EQ(rounding_after, FE_UPWARD);
    EXPECT_EQ(errno_after, 4711);
    EXPECT_EQ(streamed, 0);
    ASSERT_EQ(point.status, xyz2geo::outcome::converged);
    EXPECT_EQ(point.position->latitude_rad, point_in_default.position->latitude_rad);
    EXPECT_EQ(point.position->height_m, point_in_default.position->height_m);
    for (std::size_t i = 0; i < trapped.size(); ++i) {
        SCOPED_TRACE(listings[i]);
        EXPECT_EQ(trapped[i].standard_output, in_default[i].standard_output);
        EXPECT_EQ(trapped[i].standard_error, in_default[i].standard_error);
        EXPECT_EQ(trapped[i].status, in_default[i].status);
    }
    EXPECT_EQ(in_default[1].status, 1);
    EXPECT_EQ(in_default[5].status, 666);
}

}  // namespace

namespace {

// An exception of an output function ends the run and comes out of run_streaming, with
// the caller's rounding back in place.
TEST(run_streaming, lets_an_exception_of_a_function_through)
{
    const std::string listing = marker + "4075539.506 931735.388 4801629.450\n";
    std::string_view rest = listing;
    ASSERT_EQ(std::fesetround(FE_DOWNWARD), 0);
    bool thrown = false;
    try {
        (void)xyz2geo::run_streaming(
            [&](char* buffer, std::size_t capacity) {
                const std::size_t n = rest.copy(buffer, capacity);
                rest.remove_prefix(n);
                return static_cast<std::ptrdiff_t>(n);
            },
            [](std::string_view) -> int { throw std::runtime_error("sink closed"); },
            [](std::string_view) { return 0; });
    } catch (const std::runtime_error& e) {
        thrown = std::string(e.what()) == "sink closed";
    }
    const int rounding_after = std::fegetround();
    std::fesetround(FE_TONEAREST);
    EXPECT_TRUE(thrown);
    EXPECT_EQ(rounding_after, FE_DOWNWARD);
}

}  // namespace
