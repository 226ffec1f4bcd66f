/*
 * vexor2grid: rounding a time or rate onto the grid of a camera register
 * (minimum + i x step), as the gen-2 register views answer value queries
 * and fit line intervals before writing them. Both register views use it;
 * nothing here touches a camera.
 *
 * A register reporting step 0 (or a step that does not fit its range) has
 * a grid of one point, its minimum: no division by the step happens then.
 */
#pragma once

struct vexor2grid
{
	double min, max, step;
	/* Line intervals whose caller's property is a reciprocal (line rate,
	 * line speed): "nearest" compares reciprocals and steps run the other
	 * way. */
	bool inverse;
	/* The rate rounding option: a rate turns into the interval at or below
	 * the one asked for. */
	bool raterounding;
	/* Accept values up to step/1000 above a grid point as that point (line
	 * interval registers; the exposure register's grid has none). */
	bool tolerance;

	/* The last index: floor((max - min)/step + 0.5), 0 without a step. */
	int last() const;
	double point(int i) const { return min + i * step; }
	/* Rounds `v` in place by the query option (0 up, 0x80000000 nearest,
	 * 0x81000000 up in single precision, else a signed step count in the
	 * top byte); 1, or 0x80000822 when a step leaves the grid. */
	int round(double &v, int option) const;
	/* An interval fitted for writing under the rate rounding option: the
	 * minimum below it, the maximum at or above it, else lowered one step
	 * when it lies more than step/1000 above its grid point. */
	double fit(double interval) const;
};

/* The step of a rate (or `d` per interval) over a line interval range:
 * d/(max - step) - d/max; 0 when the step reaches the maximum. */
double vexor2_ratestep(double d, double intervalmax, double intervalstep);
