"""Builds the module `morvale` with CMake and hands the shared object to setuptools.

Only the module's target is built, without the window, the tests or the benchmarks, for the
interpreter that runs this build (so against that environment's NumPy and pandas). The CMake
build folder stays under setuptools' build folder, so a second `pip install .` rebuilds only
what changed; a compiler launcher in CMAKE_CXX_COMPILER_LAUNCHER (ccache) is honoured by CMake.
"""

import pathlib
import re
import shutil
import subprocess
import sys

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

ROOT = pathlib.Path(__file__).resolve().parent


def project_version():
    """The version CMake's project() declares, the one the module reports."""
    found = re.search(r"project\(Morvale VERSION ([0-9.]+)", (ROOT / "CMakeLists.txt").read_text())
    if found is None:
        raise RuntimeError("CMakeLists.txt declares no project version")
    return found.group(1)


def pybind11_arguments():
    """Where pybind11's CMake files are when it comes from the package index; a system
    pybind11 (Debian's pybind11-dev) is found by CMake itself."""
    try:
        import pybind11
    except ImportError:
        return []
    return [f"-Dpybind11_DIR={pybind11.get_cmake_dir()}"]


class CMakeBuild(build_ext):
    def build_extension(self, ext):
        target = pathlib.Path(self.get_ext_fullpath(ext.name)).resolve()
        build = pathlib.Path(self.build_temp).resolve() / "cmake"
        generator = ["-G", "Ninja"] if shutil.which("ninja") else []
        subprocess.run(["cmake", "-S", str(ROOT), "-B", str(build), *generator,
                        "-DCMAKE_BUILD_TYPE=Release", "-DMORVALE_BUILD_GUI=OFF",
                        "-DMORVALE_BUILD_TESTS=OFF", "-DMORVALE_BUILD_BENCHMARKS=OFF",
                        "-DMORVALE_BUILD_PYTHON=ON", f"-DPython3_EXECUTABLE={sys.executable}",
                        *pybind11_arguments()], check=True)
        subprocess.run(["cmake", "--build", str(build), "--target", "morvale_python"],
                       check=True)
        built = sorted((build / "python").glob("morvale.*.so"))
        if len(built) != 1:
            raise RuntimeError(f"expected one built module in {build / 'python'}, found {built}")
        target.parent.mkdir(parents=True, exist_ok=True)
        shutil.copyfile(built[0], target)
        shutil.copyfile(ROOT / "python" / "morvale.pyi", target.parent / "morvale.pyi")


# No Python packages: setuptools would otherwise take the C++ folder src/ for one.
setup(version=project_version(), packages=[], py_modules=[],
      ext_modules=[Extension("morvale", sources=[])], cmdclass={"build_ext": CMakeBuild},
      zip_safe=False)
