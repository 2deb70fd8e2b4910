/*
 * The benchmark's baseline: densescale's run written the straightforward
 * way, with the C library's formatted I/O and the very format strings of
 * the tool. compare.sh checks that its output is byte for byte densescale's
 * before it times the two. Not part of the tool; never installed.
 *
 *   yardstick maxminfile testfile_withoutcol outputfile
 */
#include <stdio.h>
#include <stdlib.h>

#include "plain_scaling.h"

static int nfeatures;            /* features per sample */
static int SIZE;                 /* samples in the test file */
static float ranges[100][2];     /* [feature][0 first bound, 1 second bound] */
static int labels[2000];         /* [sample from 1] */
static float values[500][2000];  /* [feature][sample from 1] */

/* Opens `path` or ends the run: a missing input would crash the reads. */
static FILE *open_or_exit(const char *path, const char *mode)
{
    FILE *f = fopen(path, mode);
    if (f == NULL) {
        perror(path);
        exit(1);
    }
    return f;
}

int main(int argc, char **argv)
{
    FILE *maxmin, *test, *out;
    int i, j;

    printf("%d\n", argc);
    if (argc <= 3) {
        fprintf(stderr, "usage: maxminfile testfile_withoutcol outputfile%s \n", argv[0]);
        exit(1);
    }
    maxmin = open_or_exit(argv[1], "r");
    test = open_or_exit(argv[2], "r");
    out = open_or_exit(argv[3], "w");

    fscanf(maxmin, "%d%d", &nfeatures, &SIZE);
    for (j = 0; j < nfeatures; j++) {
        fscanf(maxmin, "%f%f", &ranges[j][0], &ranges[j][1]);
        printf("%f,   %f\n", ranges[j][0], ranges[j][1]);
    }

    for (i = 1; i <= SIZE; i++) {
        fscanf(test, "%d", &labels[i]);
        printf("%d ", labels[i]);
        for (j = 0; j < nfeatures; j++) {
            fscanf(test, "%f", &values[j][i]);
            printf("%f  ", values[j][i]);
        }
        printf("\n");
    }

    for (i = 1; i <= SIZE; i++) {
        fprintf(out, "%d  ", labels[i]);
        for (j = 0; j < nfeatures; j++)
            fprintf(out, "  %d:%f  ", j, plain_scaled(values[j][i], ranges[j][0], ranges[j][1]));
        fprintf(out, "\n");
    }
    return 0;
}
