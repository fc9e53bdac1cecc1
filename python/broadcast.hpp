// numpy's broadcasting over float64 operands of any strides, split over threads.
// SPDX-License-Identifier: MIT
#pragma once

#include <pybind11/numpy.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <vector>

namespace xyz2geo_python {

namespace py = pybind11;

// Operands broadcast together as numpy does: shapes aligned at their last axis, an axis
// of 1 stretched over the others' length. The inputs are float64 arrays of any strides
// and alignment, read in place; the result's element i, in C order of the broadcast
// shape, is computed from the inputs' elements at the same multi-index.
template <std::size_t Inputs>
class broadcast {
public:
    // Throws ValueError, in numpy's words, when the shapes do not broadcast. The inputs
    // are held as long as the broadcast, whose pointers lie in them: a converted input
    // may have no other reference.
    explicit broadcast(std::array<py::array, Inputs> arrays) : inputs_(std::move(arrays))
    {
        const std::array<py::array, Inputs>& inputs = inputs_;
        std::size_t rank = 0;
        for (const py::array& a : inputs)
            rank = std::max(rank, static_cast<std::size_t>(a.ndim()));
        shape_.assign(rank, 1);
        for (const py::array& a : inputs) {
            const std::size_t skip = rank - static_cast<std::size_t>(a.ndim());
            for (std::size_t d = 0; d < static_cast<std::size_t>(a.ndim()); ++d) {
                const py::ssize_t n = a.shape(d);
                py::ssize_t& out = shape_[skip + d];
                if (out == 1)
                    out = n;
                else if (n != 1 && n != out)
                    throw py::value_error(mismatch(inputs));
            }
        }
        // A 0-d result is one element: an axis of 1 walks it like any other.
        if (rank == 0)
            shape_.assign(1, 1);
        for (std::size_t i = 0; i < Inputs; ++i) {
            const py::array& a = inputs[i];
            data_[i] = static_cast<const char*>(a.data());
            strides_[i].assign(shape_.size(), 0);
            const std::size_t skip = shape_.size() - static_cast<std::size_t>(a.ndim());
            for (std::size_t d = 0; d < static_cast<std::size_t>(a.ndim()); ++d)
                if (a.shape(d) != 1)
                    strides_[i][skip + d] = a.strides(d);
        }
        size_ = 1;
        for (py::ssize_t n : shape_)
            size_ *= n;
        coalesce();
        if (rank == 0)
            result_shape_.clear();
        else
            result_shape_.assign(shape_before_.begin(), shape_before_.end());
    }

    // The broadcast shape, for the results.
    const std::vector<py::ssize_t>& shape() const { return result_shape_; }
    py::ssize_t size() const { return size_; }

    // Calls f(values, i) for each element i in [begin, end) of the result, values holding
    // the inputs' doubles there.
    template <class F>
    void for_range(py::ssize_t begin, py::ssize_t end, F&& f) const
    {
        if (begin >= end)
            return;
        const std::size_t rank = shape_.size();
        std::vector<py::ssize_t> index(rank);
        std::array<const char*, Inputs> at = data_;
        py::ssize_t rest = begin;
        for (std::size_t d = rank; d-- > 0;) {
            index[d] = rest % shape_[d];
            rest /= shape_[d];
            for (std::size_t i = 0; i < Inputs; ++i)
                at[i] += index[d] * strides_[i][d];
        }
        const std::size_t inner = rank - 1;
        py::ssize_t i = begin;
        while (true) {
            const py::ssize_t n = std::min(shape_[inner] - index[inner], end - i);
            for (py::ssize_t k = 0; k < n; ++k) {
                std::array<double, Inputs> v;
                for (std::size_t j = 0; j < Inputs; ++j) {
                    // memcpy: an array's data need not be aligned for a double.
                    std::memcpy(&v[j], at[j] + k * strides_[j][inner], sizeof(double));
                }
                f(v, i + k);
            }
            i += n;
            if (i >= end)
                return;
            // The next row: the inner axis back to 0, the carry into the outer axes.
            for (std::size_t j = 0; j < Inputs; ++j)
                at[j] += n * strides_[j][inner];
            index[inner] += n;
            for (std::size_t d = inner; d > 0 && index[d] == shape_[d]; --d) {
                for (std::size_t j = 0; j < Inputs; ++j)
                    at[j] += strides_[j][d - 1] - shape_[d] * strides_[j][d];
                index[d] = 0;
                ++index[d - 1];
            }
        }
    }

private:
    static std::string mismatch(const std::array<py::array, Inputs>& inputs)
    {
        std::string text = "operands could not be broadcast together with shapes";
        for (const py::array& a : inputs) {
            text += " (";
            for (py::ssize_t d = 0; d < a.ndim(); ++d)
                text += std::to_string(a.shape(d)) + (a.ndim() == 1 || d + 1 < a.ndim() ? "," : "");
            text += ")";
        }
        return text;
    }

    // Merges neighbouring axes that every input steps through as one, so that the
    // common case, arrays of one shape laid out alike, is a single row.
    void coalesce()
    {
        shape_before_ = shape_;
        std::size_t kept = 0;
        for (std::size_t d = 1; d < shape_.size(); ++d) {
            bool joins = true;
            for (std::size_t i = 0; i < Inputs; ++i)
                joins = joins && strides_[i][kept] == strides_[i][d] * shape_[d];
            if (joins) {
                shape_[kept] *= shape_[d];
                for (std::size_t i = 0; i < Inputs; ++i)
                    strides_[i][kept] = strides_[i][d];
            } else {
                ++kept;
                shape_[kept] = shape_[d];
                for (std::size_t i = 0; i < Inputs; ++i)
                    strides_[i][kept] = strides_[i][d];
            }
        }
        shape_.resize(kept + 1);
        for (std::size_t i = 0; i < Inputs; ++i)
            strides_[i].resize(kept + 1);
    }

    std::array<py::array, Inputs> inputs_;
    std::vector<py::ssize_t> shape_;         // after coalescing
    std::vector<py::ssize_t> shape_before_;  // the broadcast shape
    std::vector<py::ssize_t> result_shape_;
    std::array<std::vector<py::ssize_t>, Inputs> strides_;  // bytes; 0 where stretched
    std::array<const char*, Inputs> data_;
    py::ssize_t size_ = 0;
};

}  // namespace xyz2geo_python
