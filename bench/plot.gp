# SPDX-FileCopyrightText: 2026 the board kit authors
# SPDX-License-Identifier: MIT
# The benchmark's picture: each command's median time against the board's size, both on a log
# scale, so that a ratio is the same distance wherever it stands. `make bench` draws it from
# the rows list_bench --plot-data writes, a block of rows a series, in this order:
#   gnuplot -e "data='DATA'; out='SVG'" bench/plot.gp
array titles[10] = ["filelist", "the 26-pass floor", "the one-pass floor", "filelist --utf8", \
  "filelist --html", "filelist --json", "filelist --zip", "filelist with every form", \
  "the forms' floor", "gzip -6 of the list"]
set terminal svg size 900,600 dynamic font "sans,12" background rgb "white"
set output out
set title "filelist, its forms and the floors: wall-clock medians (26 areas, spread layout)"
set xlabel "records in FILEINFO.DAT"
set ylabel "seconds"
set logscale xy
set format x "%.0s%c"
set grid xtics ytics mxtics mytics
set key top left
# The floors dashed, the commands solid, each in a colour of its own.
colours = "#000000 #7f7f7f #bcbd22 #1f77b4 #ff7f0e #2ca02c #d62728 #9467bd #17becf #8c564b"
dash(i) = (i == 2 || i == 3 || i == 9) ? 2 : 1
plot for [i=1:10] data index (i - 1) using 2:3 with linespoints dashtype dash(i) lw 2 pt 7 \
  ps 0.6 lc rgb word(colours, i) title titles[i]
