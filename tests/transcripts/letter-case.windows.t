# On Windows names that differ only in letter case are one file: a name typed in other letters
# finds that file and updates its entry, and operands are lowered.
$ mkdir src && printf 'upper\n' > src/ipt_ECN.h
$ qvx32w a arc 'src/*' > /dev/null && qvx32w l -i arc
$TMP\src\ipt_ECN.h
$ printf 'upper, changed\n' > src/ipt_ECN.h && qvx32w a arc SRC/IPT_ECN.H
Updating $TMP\src\ipt_ECN.h
$ qvx32w l -i arc && qvx32w e arc out > /dev/null && ls out && cat out/ipt_ECN.h
$TMP\src\ipt_ECN.h
ipt_ECN.h
upper, changed
# A name the user types matches its entry in any letter case.
$ qvx32w r arc "$PWD/SRC/Ipt_Ecn.H" "$PWD/src/Renamed.h" && qvx32w l -i arc
$TMP\src\renamed.h
