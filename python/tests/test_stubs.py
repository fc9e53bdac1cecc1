# The stubs' functions take the module's arguments, by name and in order.
# SPDX-License-Identifier: MIT
import ast
import os
import re

import xyz2geo

STUB = os.path.join(os.path.dirname(xyz2geo.__file__), "xyz2geo-stubs", "__init__.pyi")


def runtime_parameters(function):
    # pybind11 puts the signature on the docstring's first line: name(a: type, b: type = x) -> r
    first = function.__doc__.splitlines()[0]
    inside = first[first.index("(") + 1:first.rindex(") ->")]
    return re.findall(r"(?:^|, )(\w+):", inside)


def test_the_stubs_name_every_parameter():
    tree = ast.parse(open(STUB).read())
    functions = {}
    for node in tree.body:
        if isinstance(node, ast.FunctionDef) and not node.name.startswith("_"):
            functions.setdefault(node.name, []).append([a.arg for a in node.args.args])
    assert set(functions) == {"describe", "to_geodetic", "to_cartesian_rad", "to_cartesian_deg",
                              "split_angle", "seconds_count", "height_mm", "convert",
                              "run_streaming"}
    for name, overloads in functions.items():
        for parameters in overloads:
            assert parameters == runtime_parameters(getattr(xyz2geo, name)), name
    methods = {n.name: [a.arg for a in n.args.args]
               for c in tree.body if isinstance(c, ast.ClassDef) and c.name == "Ellipsoid"
               for n in c.body if isinstance(n, ast.FunctionDef)}
    for name in ("from_flattening", "from_inverse_flattening"):
        assert methods[name] == runtime_parameters(getattr(xyz2geo.Ellipsoid, name))
