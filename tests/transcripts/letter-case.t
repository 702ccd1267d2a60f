# Names that differ only in letter case are two files on Linux: both are stored, listed and
# extracted, and each one updates only its own entry.
$ mkdir src && printf 'upper\n' > src/ipt_ECN.h && printf 'lower\n' > src/ipt_ecn.h
$ qvx32w a arc 'src/*' > /dev/null && qvx32w l -i arc | sort
$TMP/src/ipt_ECN.h
$TMP/src/ipt_ecn.h
$ printf 'upper, changed\n' > src/ipt_ECN.h && qvx32w a arc src/ipt_ECN.h
Updating $TMP/src/ipt_ECN.h
$ qvx32w e arc out > /dev/null && cat out/ipt_ECN.h out/ipt_ecn.h
upper, changed
lower
# A name the user types matches its own entry first, and otherwise one in any letter case.
$ qvx32w r arc "$PWD/src/ipt_ecn.h" "$PWD/src/lower.h" && qvx32w l -i arc | sort
$TMP/src/ipt_ECN.h
$TMP/src/lower.h
$ qvx32w r arc "$PWD/SRC/LOWER.H" "$PWD/src/renamed.h" && qvx32w l -i arc | sort
$TMP/src/ipt_ECN.h
$TMP/src/renamed.h
