// The filter as a library function: listing::run over streams in memory or behind functions.
// SPDX-License-Identifier: MIT
#include <xyz2geo/filter.hpp>

#include <algorithm>
#include <cerrno>
#include <cfenv>

#include <unistd.h>

#include "driver.hpp"
#include "streams.hpp"

namespace {

// Thrown by the streams below where the program's streams end the process; caught by
// run_on, never outside this file.
struct run_ended {
    int status;
};

// The rules of a file or a pipe: neither standard handle is a character device. Writes
// of fd 1 go to standard output, all others to standard error.
class library_streams : public listing::streams {
public:
    bool is_character_device(int) final { return false; }
    [[noreturn]] void exit(int status) final { throw run_ended{status}; }
};

// Input from bytes in memory, output collected in the result's strings.
class memory_streams final : public library_streams {
public:
    memory_streams(std::string_view input, xyz2geo::filter_result& result)
        : input_(input), result_(result)
    {
    }

    long read_input(char* buffer, std::size_t size) override
    {
        const std::size_t n = std::min(size, input_.size());
        input_.copy(buffer, n);
        input_.remove_prefix(n);
        return static_cast<long>(n);
    }

    long write(int fd, const char* data, std::size_t size) override
    {
        (fd == 1 ? result_.standard_output : result_.standard_error).append(data, size);
        return static_cast<long>(size);
    }

private:
    std::string_view input_;
    xyz2geo::filter_result& result_;
};

// Output to the caller's functions: 0 took every byte, an errno value failed and took
// none; the errno value goes on to the answer that the records give a failed write.
class function_output : public library_streams {
public:
    function_output(const xyz2geo::output_function& out, const xyz2geo::output_function& err)
        : out_(out), err_(err)
    {
    }

    long write(int fd, const char* data, std::size_t size) override
    {
        const int error = (fd == 1 ? out_ : err_)(std::string_view(data, size));
        if (error == 0)
            return static_cast<long>(size);
        errno = error > 0 ? error : EIO;
        return -1;
    }

private:
    const xyz2geo::output_function& out_;
    const xyz2geo::output_function& err_;
};

class function_streams final : public function_output {
public:
    function_streams(const xyz2geo::input_function& in, const xyz2geo::output_function& out,
                     const xyz2geo::output_function& err)
        : function_output(out, err), in_(in)
    {
    }

    long read_input(char* buffer, std::size_t size) override
    {
        const std::ptrdiff_t n = in_(buffer, size);
        if (n < 0 || static_cast<std::size_t>(n) > size) {
            errno = EIO;
            return -1;
        }
        return static_cast<long>(n);
    }

private:
    const xyz2geo::input_function& in_;
};

class descriptor_streams final : public function_output {
public:
    descriptor_streams(int fd, const xyz2geo::output_function& out,
                       const xyz2geo::output_function& err)
        : function_output(out, err), fd_(fd)
    {
    }

    long read_input(char* buffer, std::size_t size) override { return ::read(fd_, buffer, size); }

private:
    int fd_;
};

// The caller's floating-point environment and errno, put back however the run ends.
class caller_state {
public:
    caller_state() : errno_(errno)
    {
        std::fegetenv(&environment_);
        std::fesetenv(FE_DFL_ENV);
    }
    ~caller_state()
    {
        std::fesetenv(&environment_);
        errno = errno_;
    }
    caller_state(const caller_state&) = delete;
    caller_state& operator=(const caller_state&) = delete;

private:
    std::fenv_t environment_;
    int errno_;
};

// Runs the one filter on io in the default floating-point environment and returns the
// status with which it ends.
int run_on(listing::streams& io)
{
    const caller_state saved;
    try {
        listing::run(io);
    } catch (const run_ended& end) {
        return end.status;
    }
}

}  // namespace

namespace xyz2geo {

filter_result run(std::string_view listing)
{
    filter_result result{{}, {}, 0};
    memory_streams io(listing, result);
    result.status = run_on(io);
    return result;
}

int run_streaming(const input_function& input, const output_function& standard_output,
                  const output_function& standard_error)
{
    function_streams io(input, standard_output, standard_error);
    return run_on(io);
}

int run_streaming(int input_fd, const output_function& standard_output,
                  const output_function& standard_error)
{
    descriptor_streams io(input_fd, standard_output, standard_error);
    return run_on(io);
}

}  // namespace xyz2geo
