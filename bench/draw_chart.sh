#!/usr/bin/env bash
# Draws the benchmark's chart from the measures compare.sh wrote, as an SVG,
# with gnuplot (Debian's package gnuplot-nox): instructions per value of
# every spelling for both programs, and the wall times of the mix beside the
# floor. Both panels are on a log scale: the yardstick's figures are 10 to
# 45 times densescale's, and a linear axis would flatten densescale's bars
# to lines.
#
#   bash bench/draw_chart.sh DATA CHART DETAILS RUNS
#
# DATA holds two blocks, two blank lines apart. The first has a line per
# input: its label in double quotes, then the yardstick's and densescale's
# instructions per value. The second has a line per program of the wall
# times: its name in double quotes, its median milliseconds and its bar's
# colour (0xRRGGBB). DETAILS ends the chart's title in parentheses (the
# date, the build, the CPUs), and RUNS is the paired runs of the medians.
set -euo pipefail

[ $# -eq 4 ] || { echo "usage: bash bench/draw_chart.sh DATA CHART DETAILS RUNS" >&2; exit 2; }
data=$1
chart=$2
details=$3
runs=$4
command -v gnuplot >/dev/null ||
  { echo "draw_chart.sh: gnuplot is missing: install Debian's package gnuplot-nox" >&2; exit 1; }

mkdir -p "$(dirname "$chart")"
gnuplot <<GNUPLOT || { echo "draw_chart.sh: gnuplot could not draw $chart" >&2; exit 1; }
set terminal svg size 1100,460 dynamic font "sans,12" background "white"
set output "$chart"
set termoption noenhanced
set multiplot layout 1,2 title "densescale against the same run written in plain C on fscanf and printf ($details)"
set style data histograms
set style histogram clustered gap 1
set style fill solid 0.85 border -1
set boxwidth 0.9 relative
set logscale y
set grid ytics
set key top right
set size 0.68,0.95
set origin 0,0
set title "Instructions per value, full capacity (100 features x 1999 samples)"
set ylabel "instructions per value (log scale)"
set yrange [50:30000]
# No tic marks on the x axis: inward ones would cross the bars' bases.
set xtics rotate by 30 right nomirror scale 0
set bmargin 6
plot "$data" index 0 using 2:xtic(1) title "plain C" linecolor rgb "#9e9e9e", \
     "" index 0 using 3 title "densescale" linecolor rgb "#1f77b4", \
     "" index 0 using (\$0 - 1.0/6):2:2 with labels font "sans,9" offset 0,0.6 notitle, \
     "" index 0 using (\$0 + 1.0/6):3:3 with labels font "sans,9" offset 0,0.6 notitle
set size 0.32,0.95
set origin 0.68,0
set title "Wall time of the mix, median of $runs paired runs"
set ylabel "milliseconds (log scale)"
set yrange [1:1000]
set xtics norotate scale 0
set xlabel "floor: a cat of the test file and a write\nof as many bytes as the output file holds" font "sans,10"
set xrange [-0.6:2.6]
unset key
plot "$data" index 1 using 0:2:(0.6):3:xtic(1) with boxes linecolor rgb variable, \
     "" index 1 using 0:2:(sprintf("%.1f ms", \$2)) with labels font "sans,10" offset 0,0.7 notitle
unset multiplot
GNUPLOT
