/*
 * The timing factories: one creation entry per TAVO camera model (or model
 * version). Each makes the model's timing object, stores its tables, limits
 * and constants, and returns it; the caller (the model's setup in the
 * command layer) owns it and deletes it through the virtual destructor.
 * Factories decide nothing beyond their arguments.
 */
#pragma once

class timinginfo;

/* Frame-blanking/shutter, TAVO2, full-frame-transfer, video-rate and test models. */
timinginfo *new_timinginfo_K4199_95NR();
timinginfo *new_timinginfo_K4199_95NRK();
timinginfo *new_timinginfo_K4199_95ER();
timinginfo *new_timinginfo_K2827();
/* c non-zero: the external tables of the C set; 0: the plain ones. */
timinginfo *new_timinginfo_K5101v12(int c);
timinginfo *new_timinginfo_K5101v13();
timinginfo *new_timinginfo_K5101_16C();
timinginfo *new_timinginfo_K5101_50C();
timinginfo *new_timinginfo_K5101_forYQJ();
timinginfo *new_timinginfo_K4199_98ER();
/* v10b non-zero: the v10b tables and a 1e-5 s AET unit; 0: the v10 tables and 2e-5 s. */
timinginfo *new_timinginfo_K4199_98HR(int v10b);
timinginfo *new_timinginfo_K1946_41SF_08Z050();
/* k non-zero: the BTK tables, else BTL; minreadout: the readout-minimum flag. */
timinginfo *new_timinginfo_K4199_98BT(int k, int minreadout);
timinginfo *new_timinginfo_K4199_98KW2_07U796();
timinginfo *new_timinginfo_K1946_20WDS();
timinginfo *new_timinginfo_K1946_22_26WDS();
timinginfo *new_timinginfo_K1946_51_24WDS_08Z058();
timinginfo *new_timinginfo_TAVO2_PchMini();
timinginfo *new_timinginfo_TAVO2_PchHR();
timinginfo *new_timinginfo_TAVO2_PchHS();
timinginfo *new_timinginfo_K1946_80();
timinginfo *new_timinginfo_K1946_DS();
timinginfo *new_timinginfo_K4199_98NR();
timinginfo *new_timinginfo_K1946();
timinginfo *new_timinginfo_K8750_20();
/* custom non-zero: the sixteen fixed modes of the customer variant; 0: plain video timing. */
timinginfo *new_timinginfo_K8125_2x(int custom);
/* Writes 1e9 into clock: the tables of this model count nanoseconds. */
timinginfo *new_timinginfo_K5006v12(double &clock);
timinginfo *new_timinginfo_K8750_10();
timinginfo *new_timinginfo_K8750_30();
/* The test model with the exposure range (min, max, step) in seconds. */
timinginfo *new_timinginfo_fake(double min, double max, double step);

/* EM-CCD, AET/SHT, two-tap and tap-count models. */
timinginfo *new_timinginfo_K4199_95HR();
timinginfo *new_timinginfo_K1898();
timinginfo *new_timinginfo_K1898TDI();
timinginfo *new_timinginfo_K1369_01();
timinginfo *new_timinginfo_K1369_02();
timinginfo *new_timinginfo_K1369_11v04E();
timinginfo *new_timinginfo_K1369_12();
timinginfo *new_timinginfo_K1369_50();
timinginfo *new_timinginfo_K1369_51();
timinginfo *new_timinginfo_K1369_14S();
timinginfo *new_timinginfo_K1369_15S();
timinginfo *new_timinginfo_K1369_16();
timinginfo *new_timinginfo_K7495();
timinginfo *new_timinginfo_K1369_13();
timinginfo *new_timinginfo_K1369_23();
timinginfo *new_timinginfo_K1369_54();
timinginfo *new_timinginfo_K1369_14v10();
timinginfo *new_timinginfo_K1369_14();
timinginfo *new_timinginfo_K7003();
timinginfo *new_timinginfo_K7629_000v100();
timinginfo *new_timinginfo_K7629_000v101();
timinginfo *new_timinginfo_K7629_024v112();
timinginfo *new_timinginfo_K7629_024v120();
timinginfo *new_timinginfo_K7629_510();
timinginfo *new_timinginfo_K7629_200();
timinginfo *new_timinginfo_K7629_221();
timinginfo *new_timinginfo_K7629_502();
timinginfo *new_timinginfo_K7629_511();
timinginfo *new_timinginfo_K7629_511v314();
timinginfo *new_timinginfo_K7629_512v314();
/* max exactly 30 or 10 selects the long-exposure limit sets (and no exposure maximum); else the short one. */
timinginfo *new_timinginfo_K7629_100(double max);
timinginfo *new_timinginfo_K4957_69();
timinginfo *new_timinginfo_K60487_34();

/* CMOS, line-scan, TDI and formula models. */
timinginfo *new_timinginfo_K43896_11v021();
timinginfo *new_timinginfo_K43896_11();
timinginfo *new_timinginfo_K43896_51();
timinginfo *new_timinginfo_K24085_51E_51();
timinginfo *new_timinginfo_K78561_01();
timinginfo *new_timinginfo_K45272_01();
timinginfo *new_timinginfo_K41876_01();
timinginfo *new_timinginfo_K30910_34C_01();
timinginfo *new_timinginfo_K30910QX1();
timinginfo *new_timinginfo_V91611demo();
timinginfo *new_timinginfo_K50289_504();
timinginfo *new_timinginfo_K50289_528();
timinginfo *new_timinginfo_K50289_C01();
timinginfo *new_timinginfo_K50289JIG();
timinginfo *new_timinginfo_K17021_PROTO();
timinginfo *new_timinginfo_K50289_520();
timinginfo *new_timinginfo_K50289_A01();
timinginfo *new_timinginfo_K92531_JIG01();
timinginfo *new_timinginfo_K50289_401();
timinginfo *new_timinginfo_K50289_401v090();
timinginfo *new_timinginfo_K50289_506();
timinginfo *new_timinginfo_K30910_10();
timinginfo *new_timinginfo_K78561_01v102();
timinginfo *new_timinginfo_K30910_34C_01v111();
timinginfo *new_timinginfo_K53110_10();
timinginfo *new_timinginfo_K24085_50E_50();
timinginfo *new_timinginfo_K50289_201();
timinginfo *new_timinginfo_K22075_01();
timinginfo *new_timinginfo_16VODUDUD();
/* clip non-zero: internal exposures never below 1 ms (the exposure clip setting). */
timinginfo *new_timinginfo_K17816v021(int clip);
timinginfo *new_timinginfo_K17816v022(int clip);
timinginfo *new_timinginfo_K30910_22v012();
timinginfo *new_timinginfo_K30910_22v101();
timinginfo *new_timinginfo_K30910_22v103();
timinginfo *new_timinginfo_K30910_22v104(int clip);
timinginfo *new_timinginfo_K30910_22v250(int clip);
timinginfo *new_timinginfo_K30910_22v260(int clip);
timinginfo *new_timinginfo_K30910_22v295(int clip);
timinginfo *new_timinginfo_K30910_22C_58(int clip);
timinginfo *new_timinginfo_K30910_3x();
