# Splitting into pieces and joining them again.
$ head -c 5000 /dev/zero | tr '\0' 'x' > big.dat && cp big.dat orig.dat
$ qvx32w s big.dat -@2000 && ls -l big.dat* | awk '{print $5, $9}'
Begin Split big.dat
End   Split big.dat    3 files
2000 big.dat
2000 big.dat1
1020 big.dat2
$ qvx32w m big.dat && cmp big.dat orig.dat && ls big.dat*
Begin Merging big.dat     3 files
End   Merging big.dat     3 files
big.dat
# -@ counts only as the first switch word.
$ qvx32w s -t -@1000 big.dat && ls big.dat*
Begin Split big.dat
End   Split big.dat    1 files
big.dat
$ qvx32w m big.dat && cmp big.dat orig.dat && echo joined
Begin Merging big.dat     1 files
End   Merging big.dat     1 files
joined
# A missing piece leaves every piece as it was.
$ qvx32w s -@1000 big.dat && rm big.dat2 && qvx32w m big.dat
Begin Split big.dat
End   Split big.dat    6 files
Begin Merging big.dat     6 files
Error, split files count, in big.dat
qvx32w: Error, split files count, in big.dat
[2]
$ ls big.dat*
big.dat
big.dat1
big.dat3
big.dat4
big.dat5
$ rm big.dat* && cp orig.dat big.dat
# Sizes that could never be joined again are refused before anything is written.
$ qvx32w s -@20 big.dat
Invalid split size 20
qvx32w: Invalid split size 20
[2]
$ qvx32w s -@x big.dat
qvx32w: 'x' is not a valid integer value
[2]
$ ls big.dat*
big.dat
$ qvx32w m big.dat
Not a split file big.dat
qvx32w: Not a split file big.dat
[2]
# An archive command joins a split archive first; it stays joined.
$ head -c 3000 /dev/urandom > random.bin && qvx32w a arc random.bin > /dev/null && qvx32w s -@1000 arc.qvx && ls arc*
Begin Split arc.qvx
End   Split arc.qvx    4 files
arc.qvx
arc.qvx1
arc.qvx2
arc.qvx3
$ qvx32w l -i arc && ls arc*
Archive is split
Begin Merging arc.qvx     4 files
End   Merging arc.qvx     4 files
$TMP\random.bin
arc.qvx
