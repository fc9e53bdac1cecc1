// The Python module xyz2geo: the conversion on numbers and numpy arrays, and the filter.
// SPDX-License-Identifier: MIT
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <xyz2geo/filter.hpp>
#include <xyz2geo/geodesy.hpp>

#include <sched.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cfenv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "broadcast.hpp"

namespace py = pybind11;
using xyz2geo_python::broadcast;

namespace {

// Binds the conversions and the filter to Python. Each conversion checks threads first; when every
// argument is a number, it computes one value with the GIL held and returns plain Python numbers.
// Otherwise as_float64 and broadcast line the arguments up, result arrays of the broadcast shape
// are allocated, and run_split fills them through raw pointers with the GIL released. Results are
// wrapped in the Python types reached through the global types, which the module's initialisation
// sets before it registers a function. The filter bindings also run without the GIL, and their
// callbacks take it back for each call into Python.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
// The count of seconds_count and height_mm where no 64-bit integer holds the result: no
// result is -2^63, since round_away's doubles below 2^63 in magnitude stop at
// 2^63 - 1024.
constexpr std::int64_t no_count = std::numeric_limits<std::int64_t>::min();

// The Python types of the results, made at import (enum.IntEnum, collections.namedtuple).
struct result_types {
    py::object outcome;
    // Indexed with the numeric value of xyz2geo::outcome, so its order must stay that of the C++
    // enumeration.
    py::tuple outcomes;  // its members, by value
    py::object geodetic;
    py::object cartesian;
    py::object dms;
    py::object conversion;
};
// Null until the module's initialisation sets it. The functions below dereference it unchecked,
// which holds because Python can reach them only after that point.
result_types* types = nullptr;

// The caller's floating-point environment, put back when a conversion ends, so that it
// runs in the default one and leaves no flag raised that it raised: numpy would report
// such a flag of a later operation as a RuntimeWarning.
class default_environment {
public:
    // Saves before it resets, so flags and traps of the caller are in the copy. The floating-point
    // environment belongs to a thread: the object must be destroyed on the thread that made it,
    // and it covers no other thread.
    default_environment()
    {
        std::fegetenv(&saved_);
        std::fesetenv(FE_DFL_ENV);
    }
    // fesetenv puts the saved flags back in place of the current ones, so flags raised in between
    // are dropped; feupdateenv would raise them again in the caller's environment. Being a
    // destructor, it also runs when an exception passes.
    ~default_environment() { std::fesetenv(&saved_); }
    // A copy would restore the same saved environment a second time, at whatever later moment it
    // died.
    default_environment(const default_environment&) = delete;
    default_environment& operator=(const default_environment&) = delete;

private:
    std::fenv_t saved_;
};

// ---- Arguments

// A number rather than an array: a Python int or float, a numpy scalar, anything with
// __float__ that is no sequence.
bool is_number(py::handle h)
{
    // Arrays go to the array path whatever their rank, so a 0-d array gives 0-d arrays back and
    // not Python floats.
    if (py::isinstance<py::array>(h))
        return false;
    // A bool passes as an int. A complex passes PyNumber_Check too and is turned down later, by
    // as_double. Lists and tuples fail here and are read as arrays.
    return PyFloat_Check(h.ptr()) || PyLong_Check(h.ptr()) ||
           (PyNumber_Check(h.ptr()) && !PySequence_Check(h.ptr()));
}

// Converts with Python's own float rules and turns a failure into a TypeError that names the
// argument. The value -1.0 is both a legal result and the C API's error mark, so only a pending
// exception tells the two apart; it is cleared before the new one is thrown.
double as_double(py::handle h, const char* name)
{
    const double v = PyFloat_AsDouble(h.ptr());
    if (v == -1.0 && PyErr_Occurred()) {
        PyErr_Clear();
        throw py::type_error(std::string(name) + " must be a real number or an array of them, not " +
                             std::string(py::str(py::type::of(h).attr("__name__"))));
    }
    return v;
}

// An argument as a float64 array: booleans, integers and floats of any width are
// converted once (a float64 array, of any strides, is taken as it is); anything else
// is refused, as numpy's ufuncs refuse strings and objects.
py::array as_float64(py::handle h, const char* name)
{
    // ensure gives an empty handle and clears the Python error when the object cannot become an
    // array, so the test below is the only sign of failure.
    const py::array a = py::array::ensure(h);
    if (!a)
        throw py::type_error(std::string(name) + " cannot be read as an array");
    // The kind letters are numpy's: b for booleans, i and u for signed and unsigned integers, f
    // for floats of any width. Complex, string and object arrays have other letters and end in the
    // TypeError.
    const char kind = a.dtype().kind();
    if (kind != 'b' && kind != 'i' && kind != 'u' && kind != 'f')
        throw py::type_error(std::string(name) + " must hold real numbers, not " +
                             std::string(py::str(a.dtype())));
    // The type number alone is not enough: a byte-swapped float64 array has the same number, and
    // broadcast, which copies the bytes of each element straight into a double, would read wrong
    // values from it. Such an array goes through astype below.
    if (a.dtype().num() == py::dtype::of<double>().num() && a.dtype().attr("isnative").cast<bool>())
        return a;
    return a.attr("astype")(py::dtype::of<double>());
}

// The threads= argument: the number of threads asked for, or 0 for None, which stands
// for every CPU the process may run on (see all_threads).
unsigned thread_count(const py::object& threads)
{
    if (threads.is_none())
        return 0;
    // Python's bool is a subclass of int, so it needs its own test; otherwise threads=True would
    // mean one thread.
    if (!PyLong_Check(threads.ptr()) || PyBool_Check(threads.ptr()))
        throw py::type_error("threads must be None or a positive int, not " +
                             std::string(py::str(py::type::of(threads).attr("__name__"))));
    // A result of -1 is ambiguous: with a pending exception the int did not fit, without one the
    // caller passed -1, which falls through to the range check below.
    const long long n = PyLong_AsLongLong(threads.ptr());
    if (n == -1 && PyErr_Occurred()) {
        PyErr_Clear();
        throw py::value_error("threads is too large");
    }
    if (n < 1)
        throw py::value_error("threads must be None or a positive int, not " + std::to_string(n));
    // Large requests are cut to 1024, so the value fits an unsigned: threads=5000 becomes 1024.
    // run_split lowers it further according to the number of elements.
    return static_cast<unsigned>(std::min<long long>(n, 1024));
}

// ---- Running over arrays

// Below this many elements a thread costs more than it saves.
constexpr py::ssize_t elements_per_thread = 16384;

// Every CPU of the process's affinity mask.
unsigned all_threads()
{
    // The set has a fixed size, and the call fails when the kernel's mask is larger than it. The
    // count of the hardware's threads then serves instead; that function may return 0 when it does
    // not know, hence the lower bound of 1.
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0)
        return static_cast<unsigned>(std::max(1, CPU_COUNT(&set)));
    return std::max(1u, std::thread::hardware_concurrency());
}

// Runs kernel(values, i) for every element of b, with the GIL released, on up to
// `threads` threads that each take one contiguous part of the result. Every element
// is computed alone, so the result is the same whatever the split.
template <std::size_t Inputs, class Kernel>
void run_split(const broadcast<Inputs>& b, unsigned threads, const Kernel& kernel)
{
    // Under two full shares the work stays on one thread whatever the count, so the affinity mask
    // is not even asked for. A threads of 0 that remains becomes 1 on the next line, which clamp
    // needs: its upper bound may not lie below its lower one.
    if (threads == 0 && b.size() >= 2 * elements_per_thread)
        threads = all_threads();
    threads = std::max(threads, 1u);
    const py::ssize_t size = b.size();
    // Each part gets at least 16384 elements unless there is just one part. With 100000 elements
    // and 8 threads, 100000 / 16384 is 6, so 6 parts are made; with 10000 elements the quotient 0
    // is raised to 1.
    const py::ssize_t parts = std::clamp<py::ssize_t>(size / elements_per_thread, 1, threads);
    // From here to the end no Python object may be touched, and that binds the kernel as well. The
    // environment declared next is destroyed first, so the caller's floating-point state is back
    // before the GIL is taken again.
    const py::gil_scoped_release unlocked;
    const default_environment environment;
    std::vector<std::thread> workers;
    // Room for all workers is made before the first one starts, so adding a thread in the loop
    // never has to move the vector's elements.
    workers.reserve(static_cast<std::size_t>(parts - 1));
    // The index where part k begins; part(parts) is size. The remainder goes to the first parts,
    // one element each: 100000 elements in 6 parts give 16666 with remainder 4, so parts 0 to 3
    // hold 16667 elements and parts 4 and 5 hold 16666. part(1) is 16667, part(4) is 66668 and
    // part(6) is 100000.
    const auto part = [&](py::ssize_t k) { return size / parts * k + std::min(k, size % parts); };
    py::ssize_t done_here = 0;
    for (py::ssize_t k = 1; k < parts; ++k) {
        try {
            // The bounds are captured by value because k moves on while the worker runs. b and
            // kernel are captured by reference, which is sound only because the threads are joined
            // before this function returns.
            workers.emplace_back([&b, &kernel, begin = part(k), end = part(k + 1)] {
                // The calling thread's default_environment object does not govern a worker, so
                // each sets the default itself. Nothing is restored, since the environment ends
                // with the thread.
                std::fesetenv(FE_DFL_ENV);
                b.for_range(begin, end, kernel);
            });
        } catch (const std::exception&) {
            // No thread to be had (or no memory for one): this thread computes the parts
            // that none took.
            done_here = k;
            // Workers hold parts 1 to k - 1 at this point, and everything from part(k) on is left
            // to the calling thread.
            break;
        }
    }
    // The calling thread takes part 0 itself, so a single part starts no thread at all. If
    // creation failed at k = 3 of the 6 parts above, workers have parts 1 and 2, and the call
    // below covers 50001 to 100000. done_here stays 0 when no creation failed, as k begins at 1.
    b.for_range(0, part(1), kernel);
    if (done_here > 0)
        b.for_range(part(done_here), size, kernel);
    // The workers still read b and write through the kernel's pointers until they are joined, and
    // destroying a std::thread that is still joinable would terminate the process.
    for (std::thread& t : workers)
        t.join();
}

// The array is contiguous in C order, so the flat index that run_split hands to a kernel addresses
// it directly. Its memory is not initialised: a kernel has to write every element, failed ones
// included. An empty shape gives a 0-d array.
template <class T>
py::array_t<T> result_array(const std::vector<py::ssize_t>& shape)
{
    return py::array_t<T>(shape);
}

// ---- The functions

py::object to_geodetic(py::object x, py::object y, py::object z, const xyz2geo::ellipsoid& e,
                       py::object threads)
{
    // Checked before the split into numbers and arrays, so a bad threads raises even where a
    // single value makes no use of it.
    const unsigned n_threads = thread_count(threads);
    // One array or sequence among the three sends all of them to the array path. A number there
    // becomes a 0-d array, which broadcast stretches over the others with a stride of 0.
    if (is_number(x) && is_number(y) && is_number(z)) {
        const double xv = as_double(x, "x_m");
        const double yv = as_double(y, "y_m");
        const double zv = as_double(z, "z_m");
        xyz2geo::geodetic_result r;
        {
            // The scope holds the computation alone, so Python objects are built again under the
            // caller's environment.
            const default_environment environment;
            r = xyz2geo::to_geodetic(e, xv, yv, zv);
        }
        // The cast relies on the enumeration counting from 0 in the order of the Outcome members:
        // overflow, for instance, is 4 in both.
        const py::object outcome = types->outcomes[static_cast<std::size_t>(r.status)];
        if (!r.position)
            return types->geodetic(nan, nan, nan, nan, nan, outcome);
        const xyz2geo::geodetic_position& p = *r.position;
        return types->geodetic(p.latitude_rad, p.longitude_rad, p.latitude_deg, p.longitude_deg,
                               p.height_m, outcome);
    }
    // Conversion errors come in argument order, then a shape mismatch raises ValueError. b owns
    // the converted arrays, so it has to outlive run_split, whose threads read their data in
    // place.
    const broadcast<3> b({as_float64(x, "x_m"), as_float64(y, "y_m"), as_float64(z, "z_m")});
    std::array<py::array_t<double>, 5> out;
    for (auto& a : out)
        a = result_array<double>(b.shape());
    py::array_t<std::uint8_t> outcome = result_array<std::uint8_t>(b.shape());
    std::array<double*, 5> o;
    // The pointers are taken while the GIL is held; the kernel below then works on plain memory.
    // Each index is written by exactly one thread, so no lock is needed.
    for (std::size_t i = 0; i < 5; ++i)
        o[i] = out[i].mutable_data();
    std::uint8_t* const s = outcome.mutable_data();
    run_split(b, n_threads, [&](const std::array<double, 3>& v, py::ssize_t i) {
        const xyz2geo::geodetic_result r = xyz2geo::to_geodetic(e, v[0], v[1], v[2]);
        s[i] = static_cast<std::uint8_t>(r.status);
        if (r.position) {
            o[0][i] = r.position->latitude_rad;
            o[1][i] = r.position->longitude_rad;
            o[2][i] = r.position->latitude_deg;
            o[3][i] = r.position->longitude_deg;
            o[4][i] = r.position->height_m;
        } else {
            // The result arrays start uninitialised, so a point without a position must be filled
            // explicitly. Its reason stays readable in the outcome array at the same index.
            for (double* a : o)
                a[i] = nan;
        }
    });
    return types->geodetic(out[0], out[1], out[2], out[3], out[4], outcome);
}

// One body serves both units: Degrees picks the argument names for error messages and the
// conversion to call. It follows the same two paths as to_geodetic but has no outcome to report,
// because the closed form always yields a position.
template <bool Degrees>
py::object to_cartesian(py::object lat, py::object lon, py::object h, const xyz2geo::ellipsoid& e,
                        py::object threads)
{
    constexpr const char* lat_name = Degrees ? "latitude_deg" : "latitude_rad";
    constexpr const char* lon_name = Degrees ? "longitude_deg" : "longitude_rad";
    // Shared by the number path and the array kernel, so both give the same values. It holds e by
    // reference, which lasts for the whole call.
    const auto convert = [&e](double a, double b, double c) {
        return Degrees ? xyz2geo::to_cartesian_deg(e, a, b, c)
                       : xyz2geo::to_cartesian_rad(e, a, b, c);
    };
    const unsigned n_threads = thread_count(threads);
    if (is_number(lat) && is_number(lon) && is_number(h)) {
        const double a = as_double(lat, lat_name);
        const double b = as_double(lon, lon_name);
        const double c = as_double(h, "height_m");
        xyz2geo::cartesian_position p;
        {
            const default_environment environment;
            p = convert(a, b, c);
        }
        return types->cartesian(p.x_m, p.y_m, p.z_m);
    }
    const broadcast<3> b({as_float64(lat, lat_name), as_float64(lon, lon_name),
                          as_float64(h, "height_m")});
    std::array<py::array_t<double>, 3> out;
    for (auto& a : out)
        a = result_array<double>(b.shape());
    double* const x = out[0].mutable_data();
    double* const y = out[1].mutable_data();
    double* const z = out[2].mutable_data();
    run_split(b, n_threads, [&](const std::array<double, 3>& v, py::ssize_t i) {
        const xyz2geo::cartesian_position p = convert(v[0], v[1], v[2]);
        x[i] = p.x_m;
        y[i] = p.y_m;
        z[i] = p.z_m;
    });
    return types->cartesian(out[0], out[1], out[2]);
}

// Follows the same two paths. An angle that is not finite gives None for a number, but an array
// element cannot be None, so there the sign is 0, which no real split yields since its sign is +1
// or -1.
py::object split_angle(py::object angle, py::object threads)
{
    const unsigned n_threads = thread_count(threads);
    if (is_number(angle)) {
        const double v = as_double(angle, "angle_rad");
        std::optional<xyz2geo::dms> d;
        {
            const default_environment environment;
            d = xyz2geo::split_angle(v);
        }
        if (!d)
            return py::none();
        return types->dms(d->sign, d->degrees, d->minutes, d->seconds);
    }
    const broadcast<1> b({as_float64(angle, "angle_rad")});
    py::array_t<std::int32_t> sign = result_array<std::int32_t>(b.shape());
    py::array_t<std::int32_t> degrees = result_array<std::int32_t>(b.shape());
    py::array_t<std::int32_t> minutes = result_array<std::int32_t>(b.shape());
    py::array_t<double> seconds = result_array<double>(b.shape());
    std::int32_t* const sg = sign.mutable_data();
    std::int32_t* const dg = degrees.mutable_data();
    std::int32_t* const mn = minutes.mutable_data();
    double* const sc = seconds.mutable_data();
    run_split(b, n_threads, [&](const std::array<double, 1>& v, py::ssize_t i) {
        const std::optional<xyz2geo::dms> d = xyz2geo::split_angle(v[0]);
        sg[i] = d ? d->sign : 0;
        dg[i] = d ? d->degrees : 0;
        mn[i] = d ? d->minutes : 0;
        sc[i] = d ? d->seconds : nan;
    });
    return types->dms(sign, degrees, minutes, seconds);
}

// The common body of seconds_count and height_mm. The function is a template argument, its
// noexcept being part of the type, and name serves only in error messages.
template <std::optional<std::int64_t> (*Count)(double) noexcept>
py::object count(py::object value, const char* name, py::object threads)
{
    const unsigned n_threads = thread_count(threads);
    if (is_number(value)) {
        const double v = as_double(value, name);
        std::optional<std::int64_t> c;
        {
            const default_environment environment;
            c = Count(v);
        }
        if (!c)
            return py::none();
        return py::int_(*c);
    }
    const broadcast<1> b({as_float64(value, name)});
    py::array_t<std::int64_t> out = result_array<std::int64_t>(b.shape());
    std::int64_t* const o = out.mutable_data();
    run_split(b, n_threads, [&](const std::array<double, 1>& v, py::ssize_t i) {
        // An int64 array has no room for None, so the missing result becomes -2^63, published as
        // NO_COUNT. As no real count has that value, a caller can test for it without ambiguity.
        o[i] = Count(v[0]).value_or(no_count);
    });
    return out;
}

// ---- The filter

py::object conversion_of(const xyz2geo::filter_result& r)
{
    // Builds Python objects, so the GIL must be held; convert calls it after its unlocked scope
    // has ended. Both streams are given as bytes, without any decoding.
    return types->conversion(py::bytes(r.standard_output), py::bytes(r.standard_error), r.status);
}

py::object convert(py::object data)
{
    // A str offers no buffer and would fail below anyway; testing for it first gives a message
    // that says what to do.
    if (PyUnicode_Check(data.ptr()))
        throw py::type_error("convert() takes the listing's bytes, not str: read the file in "
                             "binary mode ('rb'), or encode the text (text.encode('latin-1'))");
    // PyBUF_SIMPLE asks for one contiguous run of bytes, so a memoryview with a step is refused by
    // Python with its own error. After success each way out must release the view exactly once.
    Py_buffer view;
    if (PyObject_GetBuffer(data.ptr(), &view, PyBUF_SIMPLE) != 0)
        throw py::error_already_set();
    xyz2geo::filter_result r;
    try {
        // The buffer stays exported until the run ends: a bytearray cannot be resized
        // meanwhile.
        const py::gil_scoped_release unlocked;
        // The filter reads the caller's buffer directly, without a copy, which is why the view may
        // be released only after run has returned.
        r = xyz2geo::run(std::string_view(static_cast<const char*>(view.buf),
                                          static_cast<std::size_t>(view.len)));
    } catch (...) {
        // Unwinding has already destroyed the unlocked object, so the GIL is held again here, as
        // PyBuffer_Release requires.
        PyBuffer_Release(&view);
        throw;
    }
    PyBuffer_Release(&view);
    return conversion_of(r);
}

// A file's method or a function: read(size) or write(bytes).
py::object callable_of(const py::object& target, const char* method, const char* role)
{
    // Tested first because a text file has read and write methods too, and would otherwise be
    // accepted here and fail only in the middle of a run. io.StringIO is caught as well.
    const py::object text_io = py::module_::import("io").attr("TextIOBase");
    if (py::isinstance(target, text_io))
        throw py::type_error(std::string(role) + " is a text file: open it in binary mode");
    // The method wins over calling the object itself when it offers both. The bound method
    // returned keeps the file object alive.
    if (py::hasattr(target, method))
        return target.attr(method);
    if (PyCallable_Check(target.ptr()))
        return target;
    throw py::type_error(std::string(role) + " must be a binary file or a function " + method +
                         "(), not " + std::string(py::str(py::type::of(target).attr("__name__"))));
}

// The errno value of an OSError that a write raised, or 0 for any other exception.
int error_number(py::error_already_set& e)
{
    if (!e.matches(PyExc_OSError))
        return 0;
    // OSError("text") has an errno of None. It then counts as an exception without a number, and
    // output_over lets it end the run.
    const py::object number = e.value().attr("errno");
    if (!PyLong_Check(number.ptr()))
        return 0;
    const long n = PyLong_AsLong(number.ptr());
    // Zero and negative numbers are not passed on, because 0 tells the filter that the bytes were
    // taken.
    return n > 0 && n <= std::numeric_limits<int>::max() ? static_cast<int>(n) : 0;
}

// An output function over write(bytes): 0 when it returns, the errno value of an OSError
// it raises; any other exception leaves the run. A count smaller than the bytes given,
// as a file's raw write may return, is followed by a write of the rest.
xyz2geo::output_function output_over(const py::object& write)
{
    // The function object holds its own reference to write, so it stays usable after the caller's
    // handle is gone.
    return [write](std::string_view bytes) -> int {
        // The filter calls this without the GIL. Declared first, the lock is destroyed last, so
        // the Python objects below drop their references while it is still held.
        const py::gil_scoped_acquire locked;
        std::size_t taken = 0;
        while (taken < bytes.size()) {
            py::object result;
            try {
                result = write(py::bytes(bytes.data() + taken, bytes.size() - taken));
            } catch (py::error_already_set& e) {
                const int number = error_number(e);
                if (number == 0)
                    throw;
                return number;
            }
            // A function that returns None, or anything else that is not an int, is taken to have
            // accepted all the bytes, so a plain callback needs no return value.
            if (!PyLong_Check(result.ptr()))
                return 0;
            const long long n = PyLong_AsLongLong(result.ptr());
            if (n < 0 || static_cast<unsigned long long>(n) >= bytes.size() - taken)
                return 0;
            // Offering the same bytes again after a count of 0 could loop without end. EIO is one
            // of the values for which the filter gives the bytes up and goes on.
            if (n == 0)
                return EIO;
            // After 50 of 80 bytes, for example, the next round offers the remaining 30.
            taken += static_cast<std::size_t>(n);
        }
        return 0;
    };
}

int run_streaming(py::object input, py::object output, py::object error)
{
    // All the targets are resolved before the run starts, so an unsuitable argument raises before
    // anything is read or written.
    const py::object read = callable_of(input, "read", "input");
    const py::object write = callable_of(output, "write", "output");
    xyz2geo::output_function report;
    if (error.is_none()) {
        // Failure reports go to sys.stderr as it is at the time of the report.
        report = [](std::string_view bytes) {
            const py::gil_scoped_acquire locked;
            // Looked up at each report, so a sys.stderr replaced during the run is honoured. It is
            // a text stream, so the bytes are decoded, and any outside ASCII become replacement
            // characters instead of raising.
            py::module_::import("sys").attr("stderr").attr("write")(
                py::bytes(bytes.data(), bytes.size()).attr("decode")("ascii", "replace"));
            return 0;
        };
    } else {
        report = output_over(callable_of(error, "write", "error"));
    }
    // Adapts read(size) to the filter's input function. read is held by reference, which is enough
    // because the run ends before this function returns.
    const xyz2geo::input_function in = [&read](char* buffer, std::size_t capacity) -> std::ptrdiff_t {
        const py::gil_scoped_acquire locked;
        py::object chunk;
        try {
            chunk = read(capacity);
        } catch (py::error_already_set& e) {
            // A failed read, as read(2)'s: the program's report F6500.
            if (e.matches(PyExc_OSError))
                return -1;
            // Anything but an OSError travels through the filter, which lets exceptions from its
            // callbacks out, and reaches the Python caller unchanged.
            throw;
        }
        if (PyUnicode_Check(chunk.ptr()))
            throw py::type_error("read() returned str: open the listing in binary mode");
        Py_buffer view;
        if (PyObject_GetBuffer(chunk.ptr(), &view, PyBUF_SIMPLE) != 0)
            throw py::error_already_set();
        // An empty chunk gives 0, the filter's sign for the end of the listing. A shorter chunk
        // than asked for is fine, since the filter asks again.
        const std::size_t n = static_cast<std::size_t>(view.len);
        // The filter's buffer holds capacity bytes, so a longer chunk has to be refused before the
        // copy. The view is released first because the throw leaves the function.
        if (n > capacity) {
            PyBuffer_Release(&view);
            throw py::value_error("read(" + std::to_string(capacity) + ") returned " +
                                  std::to_string(n) + " bytes");
        }
        // The bytes are copied because chunk dies with this call, while the filter goes on using
        // its buffer.
        std::memcpy(buffer, view.buf, n);
        PyBuffer_Release(&view);
        return static_cast<std::ptrdiff_t>(n);
    };
    const xyz2geo::output_function out = output_over(write);
    // Declared last so that it is destroyed first: the GIL is back before the function objects and
    // handles above drop their Python references, also when an exception unwinds.
    const py::gil_scoped_release unlocked;
    return xyz2geo::run_streaming(in, out, report);
}

// ---- The ellipsoid

std::string float_repr(double v)
{
    // Python's repr of a float is the shortest text that reads back to the same double, so
    // ellipsoid_repr loses no digits.
    return py::repr(py::float_(v));
}

// Compares all the stored values, e2 included: an ellipsoid built from the flattening of GRS 80 is
// not equal to grs80(), whose e2 is a fixed decimal. Comparing bits also tells 0.0 from -0.0.
bool same_bits(const xyz2geo::ellipsoid& a, const xyz2geo::ellipsoid& b)
{
    return std::bit_cast<std::uint64_t>(a.semi_major_axis_m()) ==
               std::bit_cast<std::uint64_t>(b.semi_major_axis_m()) &&
           std::bit_cast<std::uint64_t>(a.eccentricity_squared()) ==
               std::bit_cast<std::uint64_t>(b.eccentricity_squared()) &&
           std::bit_cast<std::uint64_t>(a.flattening()) ==
               std::bit_cast<std::uint64_t>(b.flattening());
}

// Repeats the library's range tests so that each bad argument gets its own message. Once both
// pass, an empty result can only mean that e2 rounded to 1: f = 1 - 2^-30 gives e2 = 1 - 2^-60,
// which no double tells from 1. The negated conditions also catch NaN.
xyz2geo::ellipsoid from_flattening(double a_m, double f)
{
    if (!(std::isfinite(a_m) && a_m > 0.0))
        throw py::value_error("a_m must be positive and finite, not " + float_repr(a_m));
    if (!(f >= 0.0 && f < 1.0))
        throw py::value_error("f must be in [0, 1), not " + float_repr(f));
    const std::optional<xyz2geo::ellipsoid> e = xyz2geo::ellipsoid::from_flattening(a_m, f);
    if (!e)
        throw py::value_error("f = " + float_repr(f) +
                              " is so close to 1 that e2 = f (2 - f) rounds to 1");
    return *e;
}

xyz2geo::ellipsoid from_inverse_flattening(double a_m, double rf)
{
    // Zero is let through as the sphere before the range test. NaN differs from 0 and is not
    // finite, so it is refused, as are negative values and those up to 1.
    if (rf != 0.0 && !(std::isfinite(rf) && rf > 1.0))
        throw py::value_error("rf must be 0 (a sphere) or finite and above 1, not " +
                              float_repr(rf));
    if (!(std::isfinite(a_m) && a_m > 0.0))
        throw py::value_error("a_m must be positive and finite, not " + float_repr(a_m));
    const std::optional<xyz2geo::ellipsoid> e =
        xyz2geo::ellipsoid::from_inverse_flattening(a_m, rf);
    if (!e)
        throw py::value_error("rf = " + float_repr(rf) +
                              " is so close to 1 that e2 = f (2 - f) rounds to 1");
    return *e;
}

// Evaluating the text rebuilds the same ellipsoid. Only grs80 needs its own form, as its e2 does
// not follow from its flattening; for the others from_flattening computes the same e2 again.
std::string ellipsoid_repr(const xyz2geo::ellipsoid& e)
{
    if (same_bits(e, xyz2geo::ellipsoid::grs80()))
        return "Ellipsoid.grs80()";
    return "Ellipsoid.from_flattening(" + float_repr(e.semi_major_axis_m()) + ", " +
           float_repr(e.flattening()) + ")";
}

// An ellipsoid pickles as its semi-major axis and flattening, with GRS 80 as itself,
// whose e2 is not that of its flattening.
py::tuple ellipsoid_state(const xyz2geo::ellipsoid& e)
{
    // The flag comes first and decides alone on loading; the other two values matter only when it
    // is false.
    return py::make_tuple(same_bits(e, xyz2geo::ellipsoid::grs80()), e.semi_major_axis_m(),
                          e.flattening());
}

xyz2geo::ellipsoid ellipsoid_from_state(const py::tuple& state)
{
    if (state.size() != 3)
        throw py::value_error("not the state of an Ellipsoid");
    if (state[0].cast<bool>())
        return xyz2geo::ellipsoid::grs80();
    // Goes through the checking function above, so a state with values out of range raises
    // ValueError instead of making an ellipsoid.
    return from_flattening(state[1].cast<double>(), state[2].cast<double>());
}

// ---- Result types

py::object named_tuple(const char* name, const char* doc,
                       std::initializer_list<std::pair<const char*, const char*>> fields)
{
    py::list names;
    for (const auto& f : fields)
        names.append(f.first);
    // Pickle finds a class by its module and name, so module is given explicitly and the
    // initialisation must publish the type in xyz2geo under this same name.
    py::object type = py::module_::import("collections")
                          .attr("namedtuple")(name, names, py::arg("module") = "xyz2geo");
    type.attr("__doc__") = doc;
    for (const auto& f : fields)
        type.attr(f.first).attr("__doc__") = f.second;
    return type;
}

}  // namespace

// The order matters: the result types exist before functions that use them are registered, and
// Ellipsoid is registered before GRS80 is made, which in turn serves as a default argument below.
PYBIND11_MODULE(xyz2geo, m)
{
    m.doc() =
        "xyz2geo: Earth-centred X Y Z to geodetic latitude, longitude and height and back, with\n"
        "the xyz2geo program's digits, on numbers and numpy arrays; and the xyz2geo filter.";
    m.attr("__version__") = XYZ2GEO_VERSION;

    // Never freed: the interpreter may outlive the module's static objects.
    result_types& made = *new result_types;
    types = &made;
    // Names and values mirror xyz2geo::outcome. A change to that enumeration has to be repeated
    // here, or the status used as an index would pick the wrong member.
    made.outcome = py::module_::import("enum").attr("IntEnum")(
        "Outcome",
        py::make_tuple(py::make_tuple("converged", 0), py::make_tuple("not_settled", 1),
                       py::make_tuple("invalid_operation", 2),
                       py::make_tuple("division_by_zero", 3), py::make_tuple("overflow", 4)),
        py::arg("module") = "xyz2geo");
    made.outcome.attr("__doc__") =
        "How a conversion from X Y Z ended; only converged comes with a position.\n\n"
        "converged: the iteration met its tolerance.\n"
        "not_settled: 11 estimates of the latitude did not settle (the program's\n"
        "  'error in frmxyz()' and status 666).\n"
        "invalid_operation: 0/0 (the centre 0 0 0, or a zero denominator with z = 0; the\n"
        "  program's report M6101), or a coordinate that is NaN.\n"
        "division_by_zero: a zero denominator with z not 0 (report M6103).\n"
        "overflow: a square, a quotient or the height beyond the double range (report\n"
        "  M6104), or an infinite coordinate.\n\n"
        "Arrays of outcomes are uint8 arrays of these values.";
    m.attr("Outcome") = made.outcome;
    // Iterating an enum gives its members in the order of definition, here 0 to 4, so position and
    // value agree: outcomes[3] is division_by_zero.
    made.outcomes = py::tuple(py::list(made.outcome));

    made.geodetic = named_tuple(
        "Geodetic",
        "The result of to_geodetic: floats and an Outcome for numbers, float64 arrays and a\n"
        "uint8 array for arrays. Where the outcome is not converged, every field but\n"
        "outcome is NaN.",
        {{"latitude_rad", "Latitude in radians, [-pi/2, pi/2], north positive."},
         {"longitude_rad", "Longitude in radians, [-pi, pi], east positive."},
         {"latitude_deg", "Latitude in degrees, [-90, 90]: latitude_rad * 180 / pi."},
         {"longitude_deg", "Longitude in degrees, [-180, 180]: longitude_rad * 180 / pi."},
         {"height_m", "Height above the ellipsoid along its normal, metres."},
         {"outcome", "How the conversion ended (Outcome; a uint8 array for arrays)."}});
    made.cartesian = named_tuple("Cartesian", "Earth-centred Cartesian coordinates, metres.",
                                 {{"x_m", "X, metres: towards latitude 0, longitude 0."},
                                  {"y_m", "Y, metres: towards latitude 0, longitude 90 east."},
                                  {"z_m", "Z, metres: towards the north pole."}});
    made.dms = named_tuple(
        "DMS",
        "An angle as sign, degrees, minutes and seconds of its magnitude, as the program\n"
        "splits it. For arrays, an element whose angle is not finite has sign 0, degrees\n"
        "and minutes 0 and seconds NaN.",
        {{"sign", "+1 or -1: -1 exactly when the angle is below zero (N or E for +1, S or W)."},
         {"degrees", "Degrees, [0, 180]; 90 or 180 when minutes and seconds carry into them."},
         {"minutes", "Minutes, [0, 59]."},
         {"seconds", "Seconds, [0, 60), before the program's rounding (see seconds_count)."}});
    made.conversion = named_tuple(
        "Conversion", "What the program writes for a listing, and how it ends.",
        {{"stdout", "The bytes the program writes to standard output."},
         {"stderr", "The failure report, if any (bytes)."},
         {"status", "0 at the end of the listing; 666 after a triple that does not\n"
                    "convert (a parent process of the program sees 154); 1 after a\n"
                    "failure report."}});
    m.attr("Geodetic") = made.geodetic;
    m.attr("Cartesian") = made.cartesian;
    m.attr("DMS") = made.dms;
    m.attr("Conversion") = made.conversion;
    m.attr("NO_COUNT") = no_count;

    py::class_<xyz2geo::ellipsoid>(m, "Ellipsoid",
        "A rotational ellipsoid: semi-major axis a (metres), flattening f = (a - b) / a with b\n"
        "the semi-minor axis, first eccentricity squared e2 = f (2 - f).\n\n"
        "Ellipsoid.grs80() is the program's ellipsoid exactly (e2 the decimal\n"
        "0.0066943800229, not derived from the flattening); any other comes from\n"
        "from_flattening or from_inverse_flattening, which raise ValueError for values that\n"
        "make no ellipsoid.")
        .def_static("grs80", &xyz2geo::ellipsoid::grs80,
                    "GRS 80 as the program uses it: a = 6378137 m, e2 = 0.0066943800229.")
        .def_static("from_flattening", &from_flattening, py::arg("a_m"), py::arg("f"),
                    "The ellipsoid with semi-major axis a_m (metres, positive and finite) and\n"
                    "flattening f (in [0, 1); 0 is a sphere), with e2 = f (2 - f). ValueError\n"
                    "when a_m is not positive and finite, when f is outside [0, 1) or NaN, and\n"
                    "when f is so close to 1 (within about 1e-8) that e2 rounds to 1.")
        .def_static("from_inverse_flattening", &from_inverse_flattening, py::arg("a_m"),
                    py::arg("rf"),
                    "The ellipsoid with semi-major axis a_m (metres) and inverse flattening\n"
                    "rf = 1/f, as geodetic datums give them (Bessel 1841: 6377397.155,\n"
                    "299.1528128). rf = 0 stands for a sphere; otherwise rf must be finite and\n"
                    "above 1. ValueError otherwise, as from_flattening.")
        .def_property_readonly("semi_major_axis_m", &xyz2geo::ellipsoid::semi_major_axis_m,
                               "Semi-major axis a, metres.")
        .def_property_readonly("semi_minor_axis_m", &xyz2geo::ellipsoid::semi_minor_axis_m,
                               "Semi-minor axis b = a (1 - f), metres, in (0, a].")
        .def_property_readonly("flattening", &xyz2geo::ellipsoid::flattening,
                               "Flattening f, in [0, 1).")
        .def_property_readonly("eccentricity_squared",
                               &xyz2geo::ellipsoid::eccentricity_squared,
                               "First eccentricity squared e2, in [0, 1).")
        .def("__repr__", &ellipsoid_repr)
        .def(
            "__eq__",
            [](const xyz2geo::ellipsoid& a, const xyz2geo::ellipsoid& b) { return same_bits(a, b); },
            py::is_operator())
        .def("__hash__", [](const xyz2geo::ellipsoid& e) {
            // Ellipsoids that are equal bit for bit hold equal floats and so hash alike, as sets
            // and dicts require. The reverse need not hold: 0.0 and -0.0 share a hash but differ
            // under __eq__.
            return py::hash(py::make_tuple(e.semi_major_axis_m(), e.eccentricity_squared(),
                                           e.flattening()));
        })
        .def(py::pickle(&ellipsoid_state, &ellipsoid_from_state));
    // The cast works only once the class above is registered. The one Python object is shared by
    // the module attribute and the default arguments; the properties it exposes are read-only.
    const py::object grs80 = py::cast(xyz2geo::ellipsoid::grs80());
    m.attr("GRS80") = grs80;

    // Takes an int so that Outcome members, which are ints, and plain numbers both fit. The
    // enumeration's underlying type is int, so the cast is well defined for other values too, and
    // describe has an answer for them.
    m.def("describe", [](int o) { return xyz2geo::describe(static_cast<xyz2geo::outcome>(o)); },
          py::arg("outcome"),
          "The outcome in words, for a message; 'unknown outcome' for a value outside Outcome.");

    m.def("to_geodetic", &to_geodetic, py::arg("x_m"), py::arg("y_m"), py::arg("z_m"),
          py::arg("ellipsoid") = grs80, py::arg("threads") = py::none(),
          "Earth-centred X, Y, Z (metres; z through the north pole, x through latitude 0 and\n"
          "longitude 0) to geodetic latitude, longitude and height on the ellipsoid, as the\n"
          "program computes them, bit for bit.\n\n"
          "Numbers give a Geodetic of floats and an Outcome; arrays (or sequences) of any\n"
          "shape are broadcast together as numpy does and give float64 arrays and a uint8\n"
          "array of outcomes. A point that does not converge gives NaN in every field, with\n"
          "its outcome beside it. threads: None for every CPU the process may use, or the\n"
          "number of threads over which an array is split; the GIL is released meanwhile.\n"
          "The results are the same whatever the threads.");
    m.def("to_cartesian_rad", &to_cartesian<false>, py::arg("latitude_rad"),
          py::arg("longitude_rad"), py::arg("height_m"), py::arg("ellipsoid") = grs80,
          py::arg("threads") = py::none(),
          "Geodetic latitude and longitude (radians) and height (metres) to Earth-centred\n"
          "X, Y, Z (metres), in closed form: the inverse of to_geodetic. Numbers or arrays,\n"
          "broadcast; a Cartesian.");
    m.def("to_cartesian_deg", &to_cartesian<true>, py::arg("latitude_deg"),
          py::arg("longitude_deg"), py::arg("height_m"), py::arg("ellipsoid") = grs80,
          py::arg("threads") = py::none(),
          "As to_cartesian_rad, with latitude and longitude in degrees (divided by the\n"
          "program's degrees per radian, 180 / pi).");
    m.def("split_angle", &split_angle, py::arg("angle_rad"), py::arg("threads") = py::none(),
          "Splits an angle (radians) as the program splits a latitude or longitude: brought\n"
          "into [-pi, pi], then sign, degrees, minutes and seconds (a DMS); seconds that\n"
          "round to 60.00000 carry into the minutes, 60 minutes into the degrees. None for\n"
          "a number that is not finite; for arrays, sign 0 and seconds NaN there.");
    m.def("seconds_count",
          [](py::object s, py::object threads) {
              // The lambda fixes the function and the argument name used in messages, which keeps
              // name out of the Python signature.
              return count<xyz2geo::seconds_count>(std::move(s), "seconds", std::move(threads));
          },
          py::arg("seconds"), py::arg("threads") = py::none(),
          "Seconds in the program's unit of 0.00001 arc-second: seconds * 100000 rounded to\n"
          "the nearest integer, halves away from zero. An int, or None where no 64-bit\n"
          "integer holds it (the program's report M6101); for arrays an int64 array with\n"
          "NO_COUNT (-2**63) there.");
    m.def("height_mm",
          [](py::object h, py::object threads) {
              return count<xyz2geo::height_mm>(std::move(h), "height_m", std::move(threads));
          },
          py::arg("height_m"), py::arg("threads") = py::none(),
          "A height (metres) in whole millimetres as the program writes it: height_m * 1000\n"
          "rounded to the nearest integer, halves away from zero. An int, or None where no\n"
          "64-bit integer holds it; for arrays an int64 array with NO_COUNT there. The\n"
          "program's field holds -999999 to 9999999 and shows asterisks otherwise.");

    // The GIL is released inside convert and not for the whole call, since taking the buffer and
    // building the result need it.
    m.def("convert", &convert, py::arg("data"),
          "Runs the filter on the bytes of a listing (bytes, bytearray, memoryview or any\n"
          "contiguous buffer) and returns a Conversion: exactly the standard output,\n"
          "standard error and status of the program when its input and output are a file or\n"
          "a pipe. A str is refused (TypeError): encode it first. The GIL is released during\n"
          "the run.");
    m.def("run_streaming", &run_streaming, py::arg("input"), py::arg("output"),
          py::arg("error") = py::none(),
          "Runs the filter on a listing of any size in bounded memory and returns the\n"
          "status (0, 666 or 1). input: a binary file, or a function read(size) that returns\n"
          "up to size bytes and b'' at the end. output, error: binary files, or functions\n"
          "write(bytes), called once for each write of the program in its order; error None\n"
          "writes the failure report to sys.stderr. An OSError raised by read counts as a\n"
          "failed read (report F6500); one raised by write as that failure of a write (ENOSPC:\n"
          "report F6422; EACCES, EPERM: F6421; EINTR: written again; others: the bytes are\n"
          "lost and the run goes on). Any other exception ends the run and is raised.");
}
