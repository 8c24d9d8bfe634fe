#!/usr/bin/env python3
"""The reader compiled for the AVX2 kernel must keep AVX2 code to the kernel's own functions.

Inline functions it shares with the rest of the program (the standard library's templates, the
catalogue's records) are merged by the linker with the copies of other objects, and any copy may
be the one kept: one compiled for AVX2 would crash processors without it. Every function of the
object that uses an AVX2-era instruction must therefore lie in a namespace of that kernel.

    check_kernel_object.py OBJECT...   (the objects of the catalogue library; others are ignored)
"""
import re
import subprocess
import sys

# The reader's kernel, and simdjson's own kernels, whose code its header puts in target regions of
# their own (an unoptimised build emits some of it here instead of inlining it).
KERNEL_NAMESPACES = ("simdjson::haswell::", "simdjson::icelake::", "simdjson::westmere::",
                     "font_lib::json_haswell::", "simdjson::simdjson_result<simdjson::haswell::")
# VEX-encoded instructions (every AVX instruction starts with a v and names xmm/ymm registers in
# VEX form) and the bit-manipulation ones of the same processors.
AVX2_ERA = re.compile(r"\s(v[a-z0-9]+)\s.*%[xy]mm|\s(shlx|shrx|sarx|rorx|tzcnt|lzcnt|blsr|blsi|blsmsk|andn|bextr|pdep|pext|pclmulqdq|vpclmulqdq)\s")


def main(arguments):
    # CMake hands a target's objects over as one list separated by semicolons.
    objects = [o for argument in arguments for o in argument.split(";")]
    kernel = [o for o in objects if o.endswith("font_json_reader_haswell.cc.o")]
    if not kernel:
        print("no AVX2 reader object among the library's objects: nothing to check")
        return 0
    listing = subprocess.run(["objdump", "-d", "--no-show-raw-insn", "-C", kernel[0]],
                             check=True, capture_output=True, text=True).stdout
    function, offenders, kernel_functions = None, set(), 0
    for line in listing.splitlines():
        header = re.match(r"^[0-9a-f]+ <(.*)>:$", line)
        if header:
            function = header.group(1)
            continue
        if function and AVX2_ERA.search(line):
            if any(ns in function for ns in KERNEL_NAMESPACES):
                kernel_functions += 1
            else:
                offenders.add(function)
    if kernel_functions == 0:
        print("the AVX2 reader has no AVX2 code: it is not compiled for its kernel")
        return 1
    for name in sorted(offenders):
        print("AVX2 code outside the kernel's namespaces:", name)
    return 1 if offenders else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
