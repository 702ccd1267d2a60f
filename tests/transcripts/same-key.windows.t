# Two entries under one key (made here by a rename): extraction writes both from their own data,
# in registry order, so the later one is the file that stays.
$ mkdir d && printf 'first\n' > d/same.txt && printf 'second\n' > d/other.txt
$ qvx32w a arc d/same.txt > /dev/null && qvx32w a arc d/other.txt > /dev/null
$ qvx32w r arc "$PWD/d/other.txt" "$PWD/d/same.txt" && qvx32w l -i arc
$TMP\d\same.txt
$TMP\d\same.txt
$ qvx32w x arc out > /dev/null && cat "out$PWD/d/same.txt"
second
$ qvx32w e arc flat > /dev/null && cat flat/same.txt
second
