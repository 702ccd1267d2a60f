# Creating an archive, adding again (which updates), listing, extracting with and without paths.
# The order of files found in one directory is the file system's, so such output is sorted.
$ mkdir -p data/sub && printf 'alpha\n' > data/a.txt && seq 1 3000 > data/sub/b.txt && : > data/empty.log
$ touch -d '2001-02-03 04:05:06' data/a.txt data/sub/b.txt data/empty.log
$ qvx32w a arc 'data/*.*' | sort
Adding $TMP\data\a.txt .............................. 100%
Adding $TMP\data\empty.log
Adding $TMP\data\sub\b.txt .......................... 46%
$ qvx32w l -i arc | sort
$TMP\data\a.txt
$TMP\data\empty.log
$TMP\data\sub\b.txt
$ qvx32w l arc | sort
 File name                               Date time            Size   [%]
$TMP\data\a.txt      2001-02-03 04:05:06      6   100
$TMP\data\empty.log  2001-02-03 04:05:06      0     0
$TMP\data\sub\b.txt  2001-02-03 04:05:06  13893    46
$ qvx32w a arc data/a.txt
Updating $TMP\data\a.txt
$ qvx32w l -i arc '*.txt' | sort
$TMP\data\a.txt
$TMP\data\sub\b.txt
$ qvx32w l -i -w*.log arc | sort
$TMP\data\a.txt
$TMP\data\sub\b.txt
$ qvx32w e arc out | sort && ls out
Extracting $TMP\out\a.txt
Extracting $TMP\out\b.txt
Extracting $TMP\out\empty.log
a.txt
b.txt
empty.log
$ cmp data/sub/b.txt out/b.txt && echo same
same
$ qvx32w x arc out2 | sort && find out2 -type f | sort
Extracting $TMP\out2$TMP\data\a.txt
Extracting $TMP\out2$TMP\data\empty.log
Extracting $TMP\out2$TMP\data\sub\b.txt
out2$TMP/data/a.txt
out2$TMP/data/empty.log
out2$TMP/data/sub/b.txt
$ qvx32w x '-$sub' arc out3 && find out3 -type f
Extracting $TMP\out3\b.txt
out3/b.txt
# The depth counts the destination's own backslashes too: nothing here is that shallow.
$ qvx32w x -#3 arc out4; ls out4 2>/dev/null | wc -l
0
# Files on disk newer than their stored copies are kept with -o.
$ qvx32w e -o arc out
$ touch -d '2000-01-01' out/a.txt && qvx32w e -o arc out '*.txt'
Extracting $TMP\out\a.txt
$ qvx32w e arc . '*.log' && ls -d *.log
Extracting $TMP\empty.log
empty.log
