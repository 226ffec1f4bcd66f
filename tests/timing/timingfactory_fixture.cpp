/*
 * The factory fixture rows (see timingfactory_fixture.h), one per creation
 * entry and argument case.
 */
#include "timingfactory_fixture.h"

#include "timingfactories.h"

/* The slots of the two-tap tables of a set of one model: binnings 1, 2, 4, 8 and sub-arrays 1, 2, 4, 8. */
#define TAP(n, m)                                                                                                        \
	"tap" #n ".B1=timingtable_" m "_tap" #n "_spx1 tap" #n ".B2=timingtable_" m "_tap" #n "_spx2 tap" #n                 \
	".B4=timingtable_" m "_tap" #n "_spx4 tap" #n ".B8=timingtable_" m "_tap" #n "_spx8 tap" #n ".A1=timingtable_" m "_tap" #n \
	"_subarray1 tap" #n ".A2=timingtable_" m "_tap" #n "_subarray2 tap" #n ".A4=timingtable_" m "_tap" #n                 \
	"_subarray4 tap" #n ".A8=timingtable_" m "_tap" #n "_subarray8 "

// Each row gives a case name, a lambda that makes the object, the exact class name, the expected
// slots, the expected numbers and an optional list of matrix patterns. Several labels may share
// one table, as in B2,A2=..., and a comma list after a number name covers consecutive elements:
// fbl_max=14,28,0,0,0 stands for fbl_max[0] to fbl_max[4]. A pattern such as {"normal", "SMH",
// ...} takes a speed letter and a binning. Adjacent string literals are joined, so each piece that
// is followed by another entry must end in a space. The all-null row marks the end and must stay
// last.
const factory_case factory_cases[] = {
	// Frame-blanking/shutter models.
	{"K4199_95NR", [] { return new_timinginfo_K4199_95NR(); }, "timinginfo_fblsht",
		"N=timingtable_K4199_95NR_spx1 B2=timingtable_K4199_95NR_spx2 B4=timingtable_K4199_95NR_spx4 "
		"B8=timingtable_K4199_95NR_spx8 E1,E2,E4,E8=timingtable_K4199_95NR_AMD_E",
		"exposuretime_max=10 fbl_max=90,180,325,534,0 sht_max_fbl=1039,519,260,133,0 sht_max=93600,93600,93600,93600,0", {}},
	{"K4199_95NRK", [] { return new_timinginfo_K4199_95NRK(); }, "timinginfo_fblsht",
		"N=timingtable_K4199_95NRK_spx1 B2=timingtable_K4199_95NRK_spx2 B4=timingtable_K4199_95NRK_spx4 "
		"B8=timingtable_K4199_95NRK_spx8 E1,E2,E4,E8=timingtable_K4199_95NRK_AMD_E",
		"exposuretime_max=10 fbl_max=90,180,325,534,0 sht_max_fbl=1039,519,260,133,0 sht_max=93600,93600,93600,93600,0", {}},
	{"K4199_95ER", [] { return new_timinginfo_K4199_95ER(); }, "timinginfo_fblsht",
		"N=timingtable_K4199_95ER_spx1 B2=timingtable_K4199_95ER_spx2 B4=timingtable_K4199_95ER_spx4 "
		"B8=timingtable_K4199_95ER_spx8 A1=timingtable_K4199_95ER_subarray1 A2=timingtable_K4199_95ER_subarray2 "
		"A4=timingtable_K4199_95ER_subarray4 A8=timingtable_K4199_95ER_subarray8 E1,E2,E4,E8=timingtable_K4199_95ER_AMD_E",
		"exposuretime_max=10 fbl_max=90,180,325,534,0 sht_max_fbl=1055,535,265,137,0 sht_max=95040,95040,95040,95040,0", {}},
	{"K2827", [] { return new_timinginfo_K2827(); }, "timinginfo_fblsht",
		"N=timingtable_K2827_spx1 B2,A2=timingtable_K2827_spx2 A1=timingtable_K2827_subarray1 "
		"E1=timingtable_K2827_AMD_E_1x1 E2=timingtable_K2827_AMD_E_2x2",
		"exposuretime_max=1 fbl_max=14,28,0,0,0 sht_max_fbl=1039,519,0,0,0 sht_max=13755,13755,0,0,0", {}},
	{"K5101v12(1)", [] { return new_timinginfo_K5101v12(1); }, "timinginfo_fblsht",
		"N=timingtable_K5101_C_V12_spx1 B2=timingtable_K5101_C_V12_spx2 B4=timingtable_K5101_C_V12_spx4 "
		"B8=timingtable_K5101_C_V12_spx8 A1=timingtable_K5101_C_V12_SUBARRAY_1 A2=timingtable_K5101_C_V12_SUBARRAY_2 "
		"A4=timingtable_K5101_C_V12_SUBARRAY_4 A8=timingtable_K5101_C_V12_SUBARRAY_8 E1=timingtable_K5101_C_AMD_E_spx1 "
		"E2=timingtable_K5101_C_AMD_E_spx2 E4=timingtable_K5101_C_AMD_E_spx4 E8=timingtable_K5101_C_AMD_E_spx8",
		"exposuretime_max=1 fbl_max=16,23,41,68,0 sht_max_fbl=1055,535,269,135,0 sht_max=9504,9504,9504,9504,0", {}},
	{"K5101v12(0)", [] { return new_timinginfo_K5101v12(0); }, "timinginfo_fblsht",
		"N=timingtable_K5101_C_V12_spx1 B2=timingtable_K5101_C_V12_spx2 B4=timingtable_K5101_C_V12_spx4 "
		"B8=timingtable_K5101_C_V12_spx8 A1=timingtable_K5101_C_V12_SUBARRAY_1 A2=timingtable_K5101_C_V12_SUBARRAY_2 "
		"A4=timingtable_K5101_C_V12_SUBARRAY_4 A8=timingtable_K5101_C_V12_SUBARRAY_8 E1,E2=timingtable_K5101_AMD_E_spx1 "
		"E4=timingtable_K5101_AMD_E_spx4 E8=timingtable_K5101_AMD_E_spx8",
		"exposuretime_max=1 fbl_max=16,23,41,68,0 sht_max_fbl=1055,535,269,135,0 sht_max=9504,9504,9504,9504,0", {}},
	{"K5101v13", [] { return new_timinginfo_K5101v13(); }, "timinginfo_fblsht",
		"N=timingtable_K5101_C_V12_spx1 B2=timingtable_K5101_C_V12_spx2 B4=timingtable_K5101_C_V12_spx4 "
		"B8=timingtable_K5101_C_V12_spx8 A1=timingtable_K5101_C_V13_SUBARRAY_1 A2=timingtable_K5101_C_V13_SUBARRAY_2 "
		"A4=timingtable_K5101_C_V13_SUBARRAY_4 A8=timingtable_K5101_C_V13_SUBARRAY_8 E1=timingtable_K5101_C_AMD_E_spx1 "
		"E2=timingtable_K5101_C_AMD_E_spx2 E4=timingtable_K5101_C_AMD_E_spx4 E8=timingtable_K5101_C_AMD_E_spx8",
		"exposuretime_max=1 fbl_max=13,23,41,68,0 sht_max_fbl=1055,535,269,135,0 sht_max=12930,12930,12930,12930,0", {}},
	{"K5101_16C", [] { return new_timinginfo_K5101_16C(); }, "timinginfo_fblsht",
		"N=timingtable_K5101_16C_spx1 B2=timingtable_K5101_16C_spx2 B4=timingtable_K5101_16C_spx4 "
		"A1=timingtable_K5101_16C_SUBARRAY_1 A2=timingtable_K5101_16C_SUBARRAY_2 A4=timingtable_K5101_16C_SUBARRAY_4 "
		"E1=timingtable_K5101_C_AMD_E_spx1 E2=timingtable_K5101_C_AMD_E_spx2 E4=timingtable_K5101_C_AMD_E_spx4",
		"exposuretime_max=1 fbl_max=12,22,36,0,0 sht_max_fbl=1055,535,269,0,0 sht_max=12930,12930,12930,0,0", {}},
	{"K5101_50C", [] { return new_timinginfo_K5101_50C(); }, "timinginfo_fblsht",
		"N=timingtable_K5101_50C_spx1 B2=timingtable_K5101_50C_spx2 B4=timingtable_K5101_50C_spx4 "
		"B8=timingtable_K5101_50C_spx8 B816=timingtable_K5101_50C_spx816 E1,E2,E4,E8,E816=timingtable_K5101_50C_AMD_E",
		"exposuretime_max=1 fbl_max=65535,65535,65535,65535,65535 sht_max_fbl=1055,535,269,135,67 "
		"sht_max=95040,95040,95040,95040,95040", {}},
	{"K5101_forYQJ", [] { return new_timinginfo_K5101_forYQJ(); }, "timinginfo_K5101_forYQJ", "", "exposuretime_max=10", {}},

	// TAVO2 line.
	{"K4199_98ER", [] { return new_timinginfo_K4199_98ER(); }, "timinginfo_TAVO2",
		"N=timingtable_K4199_98ER_sspS_smdN A1=timingtable_K4199_98ER_sspS_subarray1 A2=timingtable_K4199_98ER_sspS_subarray2 "
		"A4=timingtable_K4199_98ER_sspS_subarray4 A8=timingtable_K4199_98ER_sspS_subarray8 "
		"B1=timingtable_K4199_98ER_sspS_subarray1_vfull B2=timingtable_K4199_98ER_sspS_subarray2_vfull "
		"B4=timingtable_K4199_98ER_sspS_subarray4_vfull B8=timingtable_K4199_98ER_sspS_subarray8_vfull "
		"HN=timingtable_K4199_98ER_sspH_smdN H1=timingtable_K4199_98ER_sspH_subarray1 H2=timingtable_K4199_98ER_sspH_subarray2 "
		"H4=timingtable_K4199_98ER_sspH_subarray4 H8=timingtable_K4199_98ER_sspH_subarray8",
		"exposuretime_max=7200 aet_unit_s=1e-6 aet_unit_h=1.66e-5", {}},
	{"K4199_98HR(1)", [] { return new_timinginfo_K4199_98HR(1); }, "timinginfo_TAVO2",
		"N=timingtable_K4199_98HR_v10b_sspS_interlace A2=timingtable_K4199_98HR_v10b_sspS_spx2 "
		"A4=timingtable_K4199_98HR_v10b_sspS_spx4 B2=timingtable_K4199_98HR_v10b_sspS_spx2_vfull "
		"B4=timingtable_K4199_98HR_v10b_sspS_spx4_vfull HN=timingtable_K4199_98HR_v10b_sspH_interlace "
		"H2=timingtable_K4199_98HR_v10b_sspH_spx2 H4=timingtable_K4199_98HR_v10b_sspH_spx4 "
		"HB2=timingtable_K4199_98HR_v10b_sspH_spx2_vfull HB4=timingtable_K4199_98HR_v10b_sspH_spx4_vfull",
		"exposuretime_max=7200 aet_unit_s=1e-5 aet_unit_h=1e-5", {}},
	{"K4199_98HR(0)", [] { return new_timinginfo_K4199_98HR(0); }, "timinginfo_TAVO2",
		"N=timingtable_K4199_98HR_v10_sspS_interlace A2=timingtable_K4199_98HR_v10_sspS_spx2 "
		"A4=timingtable_K4199_98HR_v10_sspS_spx4 B2=timingtable_K4199_98HR_v10_sspS_spx2_vfull "
		"B4=timingtable_K4199_98HR_v10_sspS_spx4_vfull HN=timingtable_K4199_98HR_v10_sspH_interlace "
		"H2=timingtable_K4199_98HR_v10_sspH_spx2 H4=timingtable_K4199_98HR_v10_sspH_spx4 "
		"HB2=timingtable_K4199_98HR_v10_sspH_spx2_vfull HB4=timingtable_K4199_98HR_v10_sspH_spx4_vfull",
		"exposuretime_max=7200 aet_unit_s=2e-5 aet_unit_h=2e-5", {}},
	{"K1946_41SF_08Z050", [] { return new_timinginfo_K1946_41SF_08Z050(); }, "timinginfo_TAVO2",
		"N=timingtable_K1946_41SF_08Z050_sspS_interlace A2=timingtable_K1946_41SF_08Z050_sspS_spx2 "
		"A4=timingtable_K1946_41SF_08Z050_sspS_spx4 B2=timingtable_K1946_41SF_08Z050_sspS_spx2_vfull "
		"B4=timingtable_K1946_41SF_08Z050_sspS_spx4_vfull HN=timingtable_K1946_41SF_08Z050_sspH_interlace "
		"H2=timingtable_K1946_41SF_08Z050_sspH_spx2 H4=timingtable_K1946_41SF_08Z050_sspH_spx4 "
		"HB2=timingtable_K1946_41SF_08Z050_sspH_spx2_vfull HB4=timingtable_K1946_41SF_08Z050_sspH_spx4_vfull",
		"exposuretime_max=7200 aet_unit_s=2e-5 aet_unit_h=2e-5", {}},
	{"K4199_98BT(1,1)", [] { return new_timinginfo_K4199_98BT(1, 1); }, "timinginfo_TAVO2BT",
		"N=timingtable_K4199_98BTK_sspS_smdN B1=timingtable_K4199_98BTK_sspS_subarray1 B2=timingtable_K4199_98BTK_sspS_subarray2 "
		"B4=timingtable_K4199_98BTK_sspS_subarray4 B8=timingtable_K4199_98BTK_sspS_subarray8 HN=timingtable_K4199_98BTK_sspH_smdN "
		"H1=timingtable_K4199_98BTK_sspH_subarray1 H2=timingtable_K4199_98BTK_sspH_subarray2 "
		"H4=timingtable_K4199_98BTK_sspH_subarray4 H8=timingtable_K4199_98BTK_sspH_subarray8",
		"exposuretime_max=7200 aet_unit_s=0.001 aet_unit_h=0.001 minreadout=1", {}},
	{"K4199_98BT(0,0)", [] { return new_timinginfo_K4199_98BT(0, 0); }, "timinginfo_TAVO2BT",
		"N=timingtable_K4199_98BTL_sspS_smdN B1=timingtable_K4199_98BTL_sspS_subarray1 B2=timingtable_K4199_98BTL_sspS_subarray2 "
		"B4=timingtable_K4199_98BTL_sspS_subarray4 B8=timingtable_K4199_98BTL_sspS_subarray8 HN=timingtable_K4199_98BTL_sspH_smdN "
		"H1=timingtable_K4199_98BTL_sspH_subarray1 H2=timingtable_K4199_98BTL_sspH_subarray2 "
		"H4=timingtable_K4199_98BTL_sspH_subarray4 H8=timingtable_K4199_98BTL_sspH_subarray8",
		"exposuretime_max=7200 aet_unit_s=0.001 aet_unit_h=0.001", {}},
	{"K4199_98KW2_07U796", [] { return new_timinginfo_K4199_98KW2_07U796(); }, "timinginfo_TAVO2BT",
		"B1=timingtable_K4199_98KW2_07U796_sspS_subarray1 B2=timingtable_K4199_98KW2_07U796_sspS_subarray2 "
		"B4=timingtable_K4199_98KW2_07U796_sspS_subarray4 B8=timingtable_K4199_98KW2_07U796_sspS_subarray8 "
		"H1=timingtable_K4199_98KW2_07U796_sspH_subarray1 H2=timingtable_K4199_98KW2_07U796_sspH_subarray2 "
		"H4=timingtable_K4199_98KW2_07U796_sspH_subarray4 H8=timingtable_K4199_98KW2_07U796_sspH_subarray8",
		"exposuretime_max=7200 aet_unit_s=0.001 aet_unit_h=0.001", {}},
	{"K1946_20WDS", [] { return new_timinginfo_K1946_20WDS(); }, "timinginfo_TAVO2BT",
		"N,A1,B1=timingtable_K1946_20_26WDS_sspS_smdN A2,B2=timingtable_K1946_20_26WDS_sspS_spx2 "
		"A4,B4=timingtable_K1946_20_26WDS_sspS_spx4 A8,B8=timingtable_K1946_20_26WDS_sspS_spx8 "
		"HN,H1=timingtable_K1946_20_26WDS_sspH_smdN H2=timingtable_K1946_20_26WDS_sspH_spx2 "
		"H4=timingtable_K1946_20_26WDS_sspH_spx4 H8=timingtable_K1946_20_26WDS_sspH_spx8",
		"exposuretime_max=7200 aet_unit_s=0.001 aet_unit_h=0.001", {}},
	{"K1946_22_26WDS", [] { return new_timinginfo_K1946_22_26WDS(); }, "timinginfo_TAVO2BT",
		"N=timingtable_K1946_22_26WDS_sspS_smdN A1,B1=timingtable_K1946_22_26WDS_sspS_spx1 "
		"A2,B2=timingtable_K1946_22_26WDS_sspS_spx2 A4,B4=timingtable_K1946_22_26WDS_sspS_spx4 "
		"A8,B8=timingtable_K1946_22_26WDS_sspS_spx8 HN=timingtable_K1946_22_26WDS_sspH_smdN "
		"H1=timingtable_K1946_22_26WDS_sspH_spx1 H2=timingtable_K1946_22_26WDS_sspH_spx2 "
		"H4=timingtable_K1946_22_26WDS_sspH_spx4 H8=timingtable_K1946_22_26WDS_sspH_spx8",
		"exposuretime_max=7200 aet_unit_s=0.001 aet_unit_h=0.001", {}},
	{"K1946_51_24WDS_08Z058", [] { return new_timinginfo_K1946_51_24WDS_08Z058(); }, "timinginfo_TAVO2BT",
		"N,A1,B1=timingtable_K1946_51_24WDS_sspS_smdN A2,B2=timingtable_K1946_51_24WDS_sspS_spx2 "
		"A4,B4=timingtable_K1946_51_24WDS_sspS_spx4 A8,B8=timingtable_K1946_51_24WDS_sspS_spx8 "
		"HN,H1=timingtable_K1946_51_24WDS_sspH_smdN H2=timingtable_K1946_51_24WDS_sspH_spx2 "
		"H4=timingtable_K1946_51_24WDS_sspH_spx4 H8=timingtable_K1946_51_24WDS_sspH_spx8",
		"exposuretime_max=7200 aet_unit_s=0.001 aet_unit_h=0.001", {}},
	{"TAVO2_PchMini", [] { return new_timinginfo_TAVO2_PchMini(); }, "timinginfo_TAVO2BT",
		"N=timingtable_TAVO2_PchMini_sspS_smdN A2,B2=timingtable_TAVO2_PchMini_sspS_spx2 A4,B4=timingtable_TAVO2_PchMini_sspS_spx4",
		"exposuretime_max=7200 aet_unit_s=0.001", {}},
	{"TAVO2_PchHR", [] { return new_timinginfo_TAVO2_PchHR(); }, "timinginfo_TAVO2BT",
		"N=timingtable_TAVO2_PchHR_sspS_smdN A2,B2=timingtable_TAVO2_PchHR_sspS_spx2 A4,B4=timingtable_TAVO2_PchHR_sspS_spx4",
		"exposuretime_max=7200 aet_unit_s=0.001", {}},
	{"TAVO2_PchHS", [] { return new_timinginfo_TAVO2_PchHS(); }, "timinginfo_TAVO2BT",
		"N=timingtable_TAVO2_PchHS_sspS_smdN A2,B2=timingtable_TAVO2_PchHS_sspS_spx2 A4,B4=timingtable_TAVO2_PchHS_sspS_spx4",
		"exposuretime_max=7200 aet_unit_s=0.001", {}},

	// Full-frame transfer and fixed constants.
	{"K1946_80", [] { return new_timinginfo_K1946_80(); }, "timinginfo_K1946_80", "", "", {}},
	{"K1946_DS", [] { return new_timinginfo_K1946_DS(); }, "timinginfo_FFT", "",
		"mode=1 pixeltime[0]=1.24e-5,2.48e-5,4.96e-5,9.92e-5 pixeltime[1]=2.8e-6,5.6e-6,1.12e-5,2.24e-5 "
		"pixeltime[2]=1.2e-6,2.4e-6,4.8e-6,9.6e-6 lineoverhead[0]=1.5668e-3,1.5668e-3,1.5668e-3,1.5668e-3 "
		"lineoverhead[1]=1.106e-3,1.106e-3,1.106e-3,1.106e-3 lineoverhead[2]=1.0292e-3,1.0292e-3,1.0292e-3,1.0292e-3 "
		"frameoverhead[0]=0.342644,0.342644,0.342644,0.342644 frameoverhead[1]=0.2822792,0.2822792,0.2822792,0.2822792 "
		"frameoverhead[2]=0.2722184,0.2722184,0.2722184,0.2722184", {}},
	{"K4199_98NR", [] { return new_timinginfo_K4199_98NR(); }, "timinginfo_TAVO2NR", "",
		"pixeltime[0]=8e-7,1.6e-6,3.2e-6,6.4e-6 pixeltime[1]=1e-7,2e-7,4e-7,8e-7 "
		"lineoverhead[0]=1.272e-4,1.44e-4,1.776e-4,2.448e-4 lineoverhead[1]=5.06e-5,6.24e-5,8.58e-5,1.326e-4", {}},
	{"K1946", [] { return new_timinginfo_K1946(); }, "timinginfo_K1946", "",
		"perline[0]=3.453e-3 perline[1]=1.8e-3 perline[2]=1.032e-3 perline[3]=6.48e-4 "
		"perline[4]=1.7375e-3 perline[5]=9e-4 perline[6]=5.16e-4 perline[7]=3.25e-4 "
		"perline[8]=8.8e-4 perline[9]=4.5e-4 perline[10]=2.59e-4 perline[11]=1.63e-4 "
		"perline[12]=4.514e-4 perline[13]=2.25e-4 perline[14]=1.3e-4 perline[15]=8.25e-5 "
		"perline[16]=1.976e-4 perline[17]=1.072e-4 perline[18]=5.352e-5 perline[19]=2.669e-5 "
		"constant[0]=1.203 constant[1]=0.1251 constant[2]=0.1243 constant[3]=0.124 "
		"constant[4]=1.2031 constant[5]=0.1255 constant[6]=0.1247 constant[7]=0.1239 "
		"constant[8]=1.2032 constant[9]=0.1257 constant[10]=0.1245 constant[11]=0.1241 "
		"constant[12]=1.2031 constant[13]=0.1258 constant[14]=0.1245 constant[15]=0.1239 "
		"constant[16]=0.1568 constant[17]=0.15225 constant[18]=0.15228 constant[19]=0.1523", {}},

	// Video-rate models.
	{"K8750_20", [] { return new_timinginfo_K8750_20(); }, "timinginfo_freerun", "table=timingtable_dummy_ntsc",
		"exposure=0.0321 blanking=1/30 framereadout=1/30", {}},
	{"K8125_2x(0)", [] { return new_timinginfo_K8125_2x(0); }, "timinginfo_freerun", "table=timingtable_dummy_ntsc",
		"exposure=0.0321 blanking=1/30 framereadout=1/30", {}},
	{"K8125_2x(1)", [] { return new_timinginfo_K8125_2x(1); }, "timinginfo_K8125_20_custom", "",
		"mode_exposure=0.0321,0.018,0.0102,0.00636,0.0176,0.0106,0.00648,0.00475,0.0109,0.00693,0.00483,0.00371,"
		"0.00743,0.0049,0.00366,0.00293 "
		"mode_frame_period=1/30,1/52,1/87,1/131,1/53,1/84,1/129,1/166,1/82,1/122,1/164,1/201,1/115,1/162,1/203,1/238 "
		"mode_readout=1/30,1/52,1/87,1/131,1/53,1/84,1/129,1/166,1/82,1/122,1/164,1/201,1/115,1/162,1/203,1/238", {}},

	// Other table models and the test model.
	{"K5006v12", [] {
		 // The factory is handed a named variable here, which is why this lambda has a block body
		 // unlike its neighbours. It starts at 0 and ends with the call, and whatever it holds
		 // afterwards takes no part in the expected values.
		 double clock = 0;
		 // The twelve labels expected below match the timinginfo_K5006 branch of describe(): three
		 // kinds of table for binnings 1, 2, 4 and 8, with the spx labels coming from the binning
		 // array.
		 return new_timinginfo_K5006v12(clock);
	 }, "timinginfo_K5006",
		"sequence1=timingtable_K5006v12_sequence1 sequence2=timingtable_K5006v12_sequence2 "
		"sequence4=timingtable_K5006v12_sequence4 sequence8=timingtable_K5006v12_sequence8 "
		"subarray1=timingtable_K5006v12_subarray1 subarray2=timingtable_K5006v12_subarray2 "
		"subarray4=timingtable_K5006v12_subarray4 subarray8=timingtable_K5006v12_subarray8 "
		"spx1=timingtable_K5006v12_spx1 spx2=timingtable_K5006v12_spx2 spx4=timingtable_K5006v12_spx4 spx8=timingtable_K5006v12_spx8",
		"exposuretime_max=10", {}},
	{"K8750_10", [] { return new_timinginfo_K8750_10(); }, "timinginfo_K8750_10",
		"spx1_sspS=timingtable_K8750_10_spx1_sspS spx1_sspM=timingtable_K8750_10_spx1_sspM spx1_sspH=timingtable_K8750_10_spx1_sspH "
		"spx2_sspS=timingtable_K8750_10_spx2_sspS spx2_sspM=timingtable_K8750_10_spx2_sspM spx2_sspH=timingtable_K8750_10_spx2_sspH "
		"spx4_sspS=timingtable_K8750_10_spx4_sspS spx4_sspM=timingtable_K8750_10_spx4_sspM spx4_sspH=timingtable_K8750_10_spx4_sspH "
		"spx8_sspS=timingtable_K8750_10_spx8_sspS spx8_sspM=timingtable_K8750_10_spx8_sspM spx8_sspH=timingtable_K8750_10_spx8_sspH "
		"subarray1_sspS=timingtable_K8750_10_subarray1_sspS subarray1_sspM=timingtable_K8750_10_subarray1_sspM "
		"subarray1_sspH=timingtable_K8750_10_subarray1_sspH subarray2_sspS=timingtable_K8750_10_subarray2_sspS "
		"subarray2_sspM=timingtable_K8750_10_subarray2_sspM subarray2_sspH=timingtable_K8750_10_subarray2_sspH "
		"subarray4_sspS=timingtable_K8750_10_subarray4_sspS subarray4_sspM=timingtable_K8750_10_subarray4_sspM "
		"subarray4_sspH=timingtable_K8750_10_subarray4_sspH subarray8_sspS=timingtable_K8750_10_subarray8_sspS "
		"subarray8_sspM=timingtable_K8750_10_subarray8_sspM subarray8_sspH=timingtable_K8750_10_subarray8_sspH",
		"", {}},
	{"K8750_30", [] { return new_timinginfo_K8750_30(); }, "timinginfo_shtonly",
		"internal1,external_sync1=timimgtable_K8750_30_amdN_spx1 internal2,external_sync2=timimgtable_K8750_30_amdN_spx2 "
		"internal4,external_sync4=timimgtable_K8750_30_amdN_spx4 external1=timimgtable_K8750_30_amdE_spx1 "
		"external2=timimgtable_K8750_30_amdE_spx2 external4=timimgtable_K8750_30_amdE_spx4",
		"exposuretime_max=1 sht_max=16695,15726,14273", {}},
	{"fake(0.01,0.01,0)", [] { return new_timinginfo_fake(0.01, 0.01, 0); }, "timinginfo_fake", "",
		"exposure_min=0.01 exposure_max=0.01", {}},

	// AET/SHT models.
	{"K4199_95HR", [] { return new_timinginfo_K4199_95HR(); }, "timinginfo_aetsht",
		"N=timingtable_K4199_95HR_smdi B2=timingtable_K4199_95HR_spx2 B4=timingtable_K4199_95HR_spx4 "
		"A2=timingtable_K4199_95HR_subarray2 A4=timingtable_K4199_95HR_subarray4 EN,E2,E4=timingtable_K4199_95ER_AMD_E",
		"exposuretime_max=10 aet_unit=1e-5 fbl_max=17,34,63,0,0 sht_max=1327,1327,1327,0,0", {}},
	{"K1898", [] { return new_timinginfo_K1898(); }, "timinginfo_aetsht",
		"N=timingtable_K1898_spx1 B2=timingtable_K1898_spx2 B4=timingtable_K1898_spx4 B8=timingtable_K1898_spx8",
		"exposuretime_max=10 aet_unit=1e-5", {}},
	{"K1898TDI", [] { return new_timinginfo_K1898TDI(); }, "timinginfo_K1898TDI",
		"N=timingtable_K1898_spx1 B2=timingtable_K1898_spx2 B4=timingtable_K1898_spx4 B8=timingtable_K1898_spx8 "
		"T=timingtable_K1898_tdi_spx1",
		"exposuretime_max=10 aet_unit=1e-5", {}},
	{"K1369_01", [] { return new_timinginfo_K1369_01(); }, "timinginfo_aetsht",
		"N=timingtable_K1369_01_spx1 B2=timingtable_K1369_01_spx2 B4=timingtable_K1369_01_spx4 B8=timingtable_K1369_01_spx8 "
		"B16=timingtable_K1369_01_spx16",
		"exposuretime_max=10 exposuretime_roundupstep=1e-5 aet_unit=1e-5", {}},
	{"K1369_02", [] { return new_timinginfo_K1369_02(); }, "timinginfo_aetsht",
		"N=timingtable_K1369_02_spx1 B2=timingtable_K1369_02_spx2 B4=timingtable_K1369_02_spx4 B8=timingtable_K1369_02_spx8 "
		"B16=timingtable_K1369_02_spx16",
		"exposuretime_max=10 exposuretime_roundupstep=1e-5 aet_unit=1e-5", {}},
	{"K1369_11v04E", [] { return new_timinginfo_K1369_11v04E(); }, "timinginfo_aetsht",
		"N=timingtable_K1369_11_04e_spx1 B2=timingtable_K1369_11_04e_spx2 B4=timingtable_K1369_11_04e_spx4 "
		"B8=timingtable_K1369_11_04e_spx8 B16=timingtable_K1369_11_04e_spx16",
		"exposuretime_max=10 exposuretime_roundupstep=1e-5 aet_unit=1e-5", {}},
	{"K1369_12", [] { return new_timinginfo_K1369_12(); }, "timinginfo_aetsht",
		"N=timingtable_K1369_12_spx1 B2=timingtable_K1369_12_spx2 B4=timingtable_K1369_12_spx4 B8=timingtable_K1369_12_spx8 "
		"B16=timingtable_K1369_12_spx16",
		"exposuretime_max=10 exposuretime_roundupstep=1e-5 aet_unit=1e-5", {}},
	{"K1369_50", [] { return new_timinginfo_K1369_50(); }, "timinginfo_aetsht",
		"N=timingtable_K1369_50_spx1 B2=timingtable_K1369_50_spx2 B4=timingtable_K1369_50_spx4 B8=timingtable_K1369_50_spx8 "
		"B16=timingtable_K1369_50_spx16",
		"exposuretime_max=10 exposuretime_roundupstep=1e-5 aet_unit=1e-5", {}},
	{"K1369_51", [] { return new_timinginfo_K1369_51(); }, "timinginfo_aetsht",
		"N=timingtable_K1369_02_spx1 B2=timingtable_K1369_02_spx2 B4=timingtable_K1369_02_spx4 B8=timingtable_K1369_02_spx8 "
		"B16=timingtable_K1369_02_spx16 T=timingtable_K1369_51_tdi_spx1 X=timingtable_K1369_51_tdi_x_spx1",
		"exposuretime_max=10 exposuretime_roundupstep=1e-5 aet_unit=1e-5", {}},
	{"K1369_14S", [] { return new_timinginfo_K1369_14S(); }, "timinginfo_aetsht",
		"N=timingtable_K1369_14_amdN_sspH_spx1 B2=timingtable_K1369_14_amdN_sspH_spx2 B4=timingtable_K1369_14_amdN_sspH_spx4 "
		"EN=timingtable_K1369_14_amdE_sspH_spx1 E2=timingtable_K1369_14_amdE_sspH_spx2 E4=timingtable_K1369_14_amdE_sspH_spx4 "
		"T=timingtable_K1369_14S_amdT_spx1 X=timingtable_K1369_14S_amdX_spx1",
		"exposuretime_max=7200 exposuretime_roundupstep=1e-5 aet_unit=1e-5", {}},
	{"K1369_15S", [] { return new_timinginfo_K1369_15S(); }, "timinginfo_aetsht",
		"N=timingtable_K1369_15S_amdN_spx1 B2=timingtable_K1369_15S_amdN_spx2 B4=timingtable_K1369_15S_amdN_spx4 "
		"EN=timingtable_K1369_15S_amdE_spx1 E2=timingtable_K1369_15S_amdE_spx2 E4=timingtable_K1369_15S_amdE_spx4",
		"exposuretime_max=7200 exposuretime_roundupstep=1e-5 aet_unit=1e-5", {}},
	{"K1369_16", [] { return new_timinginfo_K1369_16(); }, "timinginfo_aetsht",
		"N=timingtable_K1369_13_amdN_sspH_spx1 B2=timingtable_K1369_13_amdN_sspH_spx2 B4=timingtable_K1369_13_amdN_sspH_spx4 "
		"EN=timingtable_K1369_13_amdE_sspH_spx1 E2=timingtable_K1369_13_amdE_sspH_spx2 E4=timingtable_K1369_13_amdE_sspH_spx4 "
		"T=timingtable_K1369_16_amdT_spx1 X=timingtable_K1369_16_amdX_spx1",
		"exposuretime_max=7200 exposuretime_roundupstep=1e-5 aet_unit=1e-5", {}},
	{"K7495", [] { return new_timinginfo_K7495(); }, "timinginfo_aetsht",
		"N=timingtable_K7495_spx1 B2=timingtable_K7495_spx2 B4=timingtable_K7495_spx4 B8=timingtable_K7495_spx8",
		"exposuretime_max=10 aet_unit=1e-5", {}},
	{"K1369_13", [] { return new_timinginfo_K1369_13(); }, "timinginfo_aetsht_luvari", "",
		"exposuretime_max=7200 exposuretime_roundupstep=1e-5 aet_unit=1e-5",
		{{"normal", "SMH", "timingtable_K1369_13_amdN_ssp%c_spx%d"},
			{"external", "SMH", "timingtable_K1369_13_amdE_ssp%c_spx%d"},
			{"synchronous", "SMH", "timingtable_K1369_13_amdE_emdS_ssp%c_spx%d"}}},
	{"K1369_23", [] { return new_timinginfo_K1369_23(); }, "timinginfo_aetsht_luvari", "",
		"exposuretime_max=7200 exposuretime_roundupstep=1e-5 aet_unit=1e-5",
		{{"normal", "SHU", "timingtable_K1369_23C_amdN_ssp%c_spx%d"},
			{"external", "SHU", "timingtable_K1369_23C_amdE_ssp%c_spx%d"},
			{"synchronous", "SHU", "timingtable_K1369_23C_amdE_emdS_ssp%c_spx%d"}}},
	{"K1369_54", [] { return new_timinginfo_K1369_54(); }, "timinginfo_aetsht_luvari",
		"normal.U1=timingtable_K1369_23C_amdN_sspU_spx1",
		"exposuretime_max=7200 exposuretime_roundupstep=1e-5 aet_unit=1e-5", {}},
	{"K1369_14v10", [] { return new_timinginfo_K1369_14v10(); }, "timinginfo_aetsht_K1369_14v10", "",
		"exposuretime_max=7200 exposuretime_roundupstep=1e-5 aet_unit=1e-5",
		{{"normal", "SMH", "timingtable_K1369_14v10_amdN_ssp%c_spx%d"},
			{"external", "SMH", "timingtable_K1369_14v10_amdE_ssp%c_spx%d"}}},
	{"K1369_14", [] { return new_timinginfo_K1369_14(); }, "timinginfo_aetsht_K1369_14", "",
		"exposuretime_max=7200 exposuretime_roundupstep=1e-5 aet_unit=1e-5",
		{{"normal", "SMH", "timingtable_K1369_14_amdN_ssp%c_spx%d"},
			{"external", "SMH", "timingtable_K1369_14_amdE_ssp%c_spx%d"}}},
	{"K7003", [] { return new_timinginfo_K7003(); }, "timinginfo_K7003",
		"K7003.B1=timimgtable_K7003_amdN_spx1_subarray_voffset0 K7003.B2=timimgtable_K7003_amdN_spx2_subarray_voffset0 "
		"K7003.B4=timimgtable_K7003_amdN_spx4_subarray_voffset0 K7003.A1=timimgtable_K7003_amdN_spx1 "
		"K7003.A2=timimgtable_K7003_amdN_spx2 K7003.A4=timimgtable_K7003_amdN_spx4 K7003.E1=timimgtable_K7003_amdE_spx1 "
		"K7003.E2=timimgtable_K7003_amdE_spx2 K7003.E4=timimgtable_K7003_amdE_spx4",
		"exposuretime_max=20 aet_unit=1e-5 sht_max_v=260664,230105,186759", {}},

	// Two-tap models.
	{"K7629_000v100", [] { return new_timinginfo_K7629_000v100(); }, "timinginfo_aetsht_2tap",
		TAP(1, "K7629_001v100") TAP(2, "K7629_001v100"), "exposuretime_max=1", {}},
	{"K7629_000v101", [] { return new_timinginfo_K7629_000v101(); }, "timinginfo_aetsht_2tap",
		TAP(1, "K7629_001v101") TAP(2, "K7629_001v101"), "exposuretime_max=1", {}},
	{"K7629_024v112", [] { return new_timinginfo_K7629_024v112(); }, "timinginfo_aetsht_2tap",
		TAP(1, "K7629_024v112") TAP(2, "K7629_024v112"),
		"exposuretime_max=1 tap1.sht_max=13055,12603,10460,0,8272,0,0 tap2.sht_max=23866,20704,16394,0,11588,0,0", {}},
	{"K7629_024v120", [] { return new_timinginfo_K7629_024v120(); }, "timinginfo_aetsht_2tap",
		TAP(1, "K7629_024v120") TAP(2, "K7629_024v120"),
		"exposuretime_max=1 tap1.sht_max=13055,12063,10471,0,8299,0,0 tap2.sht_max=23809,20704,16420,0,11574,0,0", {}},
	{"K7629_510", [] { return new_timinginfo_K7629_510(); }, "timinginfo_K7629_510",
		TAP(1, "K7629_510") TAP(2, "K7629_510"),
		"exposuretime_max=1 tap1.sht_max=34813,32155,27933,0,22124,0,0 tap2.sht_max=63391,55172,43764,0,30864,0,0", {}},
	{"K7629_200", [] { return new_timinginfo_K7629_200(); }, "timinginfo_aetsht_2tap",
		TAP(1, "K7629_201") TAP(2, "K7629_201"),
		"exposuretime_max=1 tap1.sht_max=40432,38413,34803,0,29297,0,0 tap2.sht_max=74258,67721,57252,0,43732,0,0", {}},
	{"K7629_221", [] { return new_timinginfo_K7629_221(); }, "timinginfo_aetsht_2tap",
		"tap1.B1=timingtable_K7629_201_tap1_spx1 tap1.B2=timingtable_K7629_201_tap1_spx2 tap1.B4=timingtable_K7629_201_tap1_spx4 "
		"tap1.B8=timingtable_K7629_201_tap1_spx8 tap1.A1=timingtable_K7629_201_tap1_subarray1 "
		"tap1.A2=timingtable_K7629_201_tap1_subarray2 tap1.A4=timingtable_K7629_201_tap1_subarray4 "
		"tap1.A8=timingtable_K7629_221_tap1_subarray8 tap2.B1=timingtable_K7629_201_tap2_spx1 "
		"tap2.B2=timingtable_K7629_201_tap2_spx2 tap2.B4=timingtable_K7629_201_tap2_spx4 tap2.B8=timingtable_K7629_201_tap2_spx8 "
		"tap2.A1=timingtable_K7629_201_tap2_subarray1 tap2.A2=timingtable_K7629_201_tap2_subarray2 "
		"tap2.A4=timingtable_K7629_201_tap2_subarray4 tap2.A8=timingtable_K7629_221_tap2_subarray8",
		"exposuretime_max=10 tap1.sht_max=404320,384130,348030,0,292970,0,0 tap2.sht_max=742580,677210,572520,0,437320,0,0", {}},
	{"K7629_502", [] { return new_timinginfo_K7629_502(); }, "timinginfo_aetsht_2tap",
		"tap1.B1=timingtable_K7629_502_tap1_spx1 tap1.B2=timingtable_K7629_502_tap1_spx2 tap1.B4=timingtable_K7629_502_tap1_spx4 "
		"tap1.B6=timingtable_K7629_502_tap1_spx6 tap1.B8=timingtable_K7629_502_tap1_spx8 tap1.B12=timingtable_K7629_502_tap1_spx12 "
		"tap1.B16=timingtable_K7629_502_tap1_spx16 tap2.B1=timingtable_K7629_502_tap2_spx1 tap2.B2=timingtable_K7629_502_tap2_spx2 "
		"tap2.B4=timingtable_K7629_502_tap2_spx4 tap2.B6=timingtable_K7629_502_tap2_spx6 tap2.B8=timingtable_K7629_502_tap2_spx8 "
		"tap2.B12=timingtable_K7629_502_tap2_spx12 tap2.B16=timingtable_K7629_502_tap2_spx16",
		"exposuretime_max=1 tap1.sht_max=40323,38364,34723,31646,29070,25253,21930 "
		"tap1.mintriggerblanking=1608,1684,1848,2016,2184,2496,2856 tap2.sht_max=73892,67265,56819,49020,43104,34723,29070 "
		"tap2.mintriggerblanking=932,1012,1176,1344,1512,1848,2184", {}},
	{"K7629_511", [] { return new_timinginfo_K7629_511(); }, "timinginfo_aetsht_2tap",
		"tap1.B1=timingtable_K7629_511_tap1_spx1 tap1.B2=timingtable_K7629_511_tap1_spx2 tap1.B4=timingtable_K7629_511_tap1_spx4 "
		"tap1.B6=timingtable_K7629_511_tap1_spx6 tap1.B8=timingtable_K7629_511_tap1_spx8 tap2.B1=timingtable_K7629_511_tap2_spx1 "
		"tap2.B2=timingtable_K7629_511_tap2_spx2 tap2.B4=timingtable_K7629_511_tap2_spx4 tap2.B6=timingtable_K7629_511_tap2_spx6 "
		"tap2.B8=timingtable_K7629_511_tap2_spx8",
		"exposuretime_max=1 tap1.sht_max=53909,51283,46297,41929,38760,0,0 tap1.mintriggerblanking=1644,1720,1888,2068,2224,0,0 "
		"tap2.sht_max=99010,89687,75758,64725,57472,0,0 tap2.mintriggerblanking=968,1052,1216,1396,1552,0,0", {}},
	{"K7629_511v314", [] { return new_timinginfo_K7629_511v314(); }, "timinginfo_aetsht_2tap",
		"tap1.B1=timingtable_K7629_511v314_tap1_spx1 tap2.B1=timingtable_K7629_511v314_tap2_spx1 "
		"tap2.B2=timingtable_K7629_511v314_tap2_spx2 tap2.B4=timingtable_K7629_511v314_tap2_spx4 "
		"tap2.B8=timingtable_K7629_511v314_tap2_spx8 tap2.B16=timingtable_K7629_511v314_tap2_spx16",
		"exposuretime_max=1 tap1.sht_max=53980,0,0,0,0,0,0 tap1.mintriggerblanking=1642,0,0,0,0,0,0 "
		"tap2.sht_max=99254,91953,80482,0,63999,0,57020 tap2.mintriggerblanking=966,1030,1154,0,1410,0,1563", {}},
	{"K7629_512v314", [] { return new_timinginfo_K7629_512v314(); }, "timinginfo_aetsht_2tap",
		"tap1.B1=timingtable_K7629_511v314_tap1_spx1 tap2.B1=timingtable_K7629_511v314_tap2_spx1 "
		"tap2.B2=timingtable_K7629_512v314_tap2_spx2 tap2.B4=timingtable_K7629_511v314_tap2_spx4 "
		"tap2.B8=timingtable_K7629_511v314_tap2_spx8 tap2.B16=timingtable_K7629_511v314_tap2_spx16",
		"exposuretime_max=1 tap1.sht_max=53980,0,0,0,0,0,0 tap1.mintriggerblanking=1642,0,0,0,0,0,0 "
		"tap2.sht_max=99254,91953,80482,0,63999,0,57020 tap2.mintriggerblanking=966,1030,1154,0,1410,0,1563", {}},
	{"K7629_100(30)", [] { return new_timinginfo_K7629_100(30); }, "timinginfo_aetsht_2tap",
		TAP(1, "K7629_124") TAP(2, "K7629_124"),
		"tap1.sht_max=201000,181200,151440,0,113910,0,0 tap2.sht_max=368400,306960,230250,0,153420,0,0", {}},
	{"K7629_100(10)", [] { return new_timinginfo_K7629_100(10); }, "timinginfo_aetsht_2tap",
		TAP(1, "K7629_124") TAP(2, "K7629_124"),
		"tap1.sht_max=65490,65490,65490,0,65490,0,0 tap2.sht_max=61425,61425,61425,0,61425,0,0", {}},
	{"K7629_100(29.9)", [] { return new_timinginfo_K7629_100(29.9); }, "timinginfo_aetsht_2tap",
		TAP(1, "K7629_124") TAP(2, "K7629_124"),
		"exposuretime_max=1 tap1.sht_max=6700,6040,5048,0,3797,0,0 tap2.sht_max=12280,10232,7675,0,5114,0,0", {}},
	{"K7629_100(1)", [] { return new_timinginfo_K7629_100(1); }, "timinginfo_aetsht_2tap",
		TAP(1, "K7629_124") TAP(2, "K7629_124"),
		"exposuretime_max=1 tap1.sht_max=6700,6040,5048,0,3797,0,0 tap2.sht_max=12280,10232,7675,0,5114,0,0", {}},

	// Tap-count CCDs.
	{"K4957_69", [] { return new_timinginfo_K4957_69(); }, "timinginfo_K4957_69",
		"table_tns1=timingtable_K4957_69_tns1 table_tns4=timingtable_K4957_69_tns4 table_tns1_nd=timingtable_K4957_69_tns1_nd "
		"table_tns4_nd=timingtable_K4957_69_tns4_nd", "", {}},
	{"K60487_34", [] { return new_timinginfo_K60487_34(); }, "timinginfo_K60487_34",
		"table_tns1=timingtable_K60487_34_tns1 table_tns4=timingtable_K60487_34_tns4 table_ext=timingtable_K60487_34_tns4_amdE",
		"", {}},

	// CMOS, line-scan and formula models that only construct.
	{"K43896_11v021", [] { return new_timinginfo_K43896_11v021(); }, "timinginfo_K43896_11v021", "", "", {}},
	{"K43896_11", [] { return new_timinginfo_K43896_11(); }, "timinginfo_K43896_11", "", "", {}},
	{"K43896_51", [] { return new_timinginfo_K43896_51(); }, "timinginfo_K43896_51", "", "", {}},
	{"K24085_51E_51", [] { return new_timinginfo_K24085_51E_51(); }, "timinginfo_K24085_51E_51", "",
		"max_frame_rate=35 exposure_overhead=1e-6 line_overhead=5e-7 line_gap=2e-6 line_clocks=530 readout_lines=500 "
		"extra_line_overheads=9 reserved=3", {}},
	{"K78561_01", [] { return new_timinginfo_K78561_01(); }, "timinginfo_K78561_01", "", "area_line_clocks=150 sht_unit=0.0001", {}},
	{"K78561_01v102", [] { return new_timinginfo_K78561_01v102(); }, "timinginfo_K78561_01", "",
		"area_line_clocks=150 sht_unit=0.0001 area_extra_lines=1", {}},
	{"K45272_01", [] { return new_timinginfo_K45272_01(); }, "timinginfo_K45272_01", "", "fbl_offset=0.00013 fbl_unit=0.00001", {}},
	{"K41876_01", [] { return new_timinginfo_K41876_01(); }, "timinginfo_K41876_01", "", "exposure_offset=4.997e-6", {}},
	{"K30910_34C_01", [] { return new_timinginfo_K30910_34C_01(); }, "timinginfo_K30910_34C_01", "",
		"exposure_count_min_h=366 exposure_count_max_h=372087 exposure_count_min_s=304 exposure_count_max_s=310071", {}},
	{"K30910_34C_01v111", [] { return new_timinginfo_K30910_34C_01v111(); }, "timinginfo_K30910_34C_01", "",
		"exposure_count_min_h=3 exposure_count_max_h=372087 exposure_count_min_s=13 exposure_count_max_s=310071", {}},
	{"K30910QX1", [] { return new_timinginfo_K30910QX1(); }, "timinginfo_K30910QX1", "", "", {}},
	{"V91611demo", [] { return new_timinginfo_V91611demo(); }, "timinginfo_V91611demo", "", "lineblanking=60", {}},
	{"K50289_504", [] { return new_timinginfo_K50289_504(); }, "timinginfo_K50289_504", "",
		"exposuretime_max=1 reserved_step=1e-5", {}},
	{"K50289_528", [] { return new_timinginfo_K50289_528(); }, "timinginfo_K50289_528", "",
		"fbl_unit=0.002 area_line_clocks=8000 area_extra_lines=1", {}},
	{"K50289_C01", [] { return new_timinginfo_K50289_C01(); }, "timinginfo_K50289_C01", "",
		"fbl_max_lvw_other=391 fbl_max_lvw192=521 fbl_max_lvw128=782 fbl_max_lvw64=1563 line_unit=1e-5", {}},
	{"K50289JIG", [] { return new_timinginfo_K50289JIG(); }, "timinginfo_K50289JIG", "", "", {}},
	{"K17021_PROTO", [] { return new_timinginfo_K17021_PROTO(); }, "timinginfo_K17021_PROTO", "", "", {}},
	{"K50289_520", [] { return new_timinginfo_K50289_520(); }, "timinginfo_standardtdi", "", "", {}},
	{"K50289_A01", [] { return new_timinginfo_K50289_A01(); }, "timinginfo_standardtdi", "", "", {}},
	{"K92531_JIG01", [] { return new_timinginfo_K92531_JIG01(); }, "timinginfo_standardtdi", "", "", {}},
	{"K50289_401", [] { return new_timinginfo_K50289_401(); }, "timinginfo_K50289_401", "", "", {}},
	{"K50289_401v090", [] { return new_timinginfo_K50289_401v090(); }, "timinginfo_K50289_401v090", "", "", {}},
	{"K50289_506", [] { return new_timinginfo_K50289_506(); }, "timinginfo_K50289_506", "", "", {}},
	{"K30910_10", [] { return new_timinginfo_K30910_10(); }, "timinginfo_K30910_10", "", "", {}},

	// Small classes filled by their factories.
	{"K53110_10", [] { return new_timinginfo_K53110_10(); }, "timinginfo_K53110_10", "",
		"line_extra_clocks=4 edge_line_overhead1_us=20.4667 edge_line_overhead2_us=0.5333", {}},
	{"K24085_50E_50", [] { return new_timinginfo_K24085_50E_50(); }, "timinginfo_K24085_50E_50",
		"table_internal=timingtable_K24085_50E_50_amdN table_external=timingtable_K24085_50E_50_amdE", "max_frame_rate=35", {}},
	{"K50289_201", [] { return new_timinginfo_K50289_201(); }, "timinginfo_K50289_201", "table_bin1=timingtable_K50289_spx1",
		"exposuretime_max=10 aet_step=1e-5", {}},
	{"K22075_01", [] { return new_timinginfo_K22075_01(); }, "timinginfo_K22075_01",
		"slow.internal1x1=timingtable_K22075_01_sspS_amdN_1x1 slow.internal2x2=timingtable_K22075_01_sspS_amdN_2x2 "
		"slow.internal4x4=timingtable_K22075_01_sspS_amdN_4x4 slow.internal8x8=timingtable_K22075_01_sspS_amdN_8x8 "
		"slow.external1x1=timingtable_K22075_01_sspS_amdE_1x1 slow.external2x2=timingtable_K22075_01_sspS_amdE_2x2 "
		"slow.external4x4=timingtable_K22075_01_sspS_amdE_4x4 slow.external8x8=timingtable_K22075_01_sspS_amdE_8x8 "
		"fast.internal1x1=timingtable_K22075_01_sspH_amdN_1x1 fast.internal2x2=timingtable_K22075_01_sspH_amdN_2x2 "
		"fast.internal4x4=timingtable_K22075_01_sspH_amdN_4x4 fast.internal8x8=timingtable_K22075_01_sspH_amdN_8x8 "
		"fast.external1x1=timingtable_K22075_01_sspH_amdE_1x1 fast.external2x2=timingtable_K22075_01_sspH_amdE_2x2 "
		"fast.external4x4=timingtable_K22075_01_sspH_amdE_4x4 fast.external8x8=timingtable_K22075_01_sspH_amdE_8x8",
		"exposuretime_max=7200 aet_step_slow=1e-5 aet_step_fast=1e-5", {}},
	{"16VODUDUD", [] { return new_timinginfo_16VODUDUD(); }, "timinginfo_16VODUDUD",
		"sspS.spx1=timingtable_16VODUDUD_sspS_amdN_spx1 sspS.spx2=timingtable_16VODUDUD_sspS_amdN_spx2 "
		"sspS.spx4=timingtable_16VODUDUD_sspS_amdN_spx4 sspS.spx8=timingtable_16VODUDUD_sspS_amdN_spx8 "
		"sspS_amdE.spx1=timingtable_16VODUDUD_sspS_amdE_spx1 sspS_amdE.spx2=timingtable_16VODUDUD_sspS_amdE_spx2 "
		"sspS_amdE.spx4=timingtable_16VODUDUD_sspS_amdE_spx4 sspS_amdE.spx8=timingtable_16VODUDUD_sspS_amdE_spx8 "
		"sspH.spx1=timingtable_16VODUDUD_sspH_amdN_spx1 sspH.spx2=timingtable_16VODUDUD_sspH_amdN_spx2 "
		"sspH.spx4=timingtable_16VODUDUD_sspH_amdN_spx4 sspH.spx8=timingtable_16VODUDUD_sspH_amdN_spx8 "
		"sspH_amdE.spx1=timingtable_16VODUDUD_sspH_amdE_spx1 sspH_amdE.spx2=timingtable_16VODUDUD_sspH_amdE_spx2 "
		"sspH_amdE.spx4=timingtable_16VODUDUD_sspH_amdE_spx4 sspH_amdE.spx8=timingtable_16VODUDUD_sspH_amdE_spx8",
		"", {}},

	// Split-readout area cameras.
#define K17816_TABLES                                                                                                    \
	"table_normal,table_normal_ext=timingtable_K17816_spx1 table_slow,table_slow_ext=timingtable_K17816_sspS_spx1"
#define K17816_NUMBERS                                                                                                   \
	"hclock_normal=2592 hclock_normal_ext=2592 hclock_slow=8640 hclock_slow_ext=8640 readout_extra_lines=2 "           \
	"min_exposure=0.001 min_exposure_ext=0.001 min_exposure_slow=0.003 min_exposure_slow_ext=0.003 "                  \
	"invalid_exposure_max=0.1 min_exposure_floor_ext=0.001 split_exposure_min=0.001 split_exposure_max=2 "            \
	"split_exposure_min_slow=0.003 split_exposure_max_slow=6 invalid_lines=10 invalid_lines_subarray=10 invalid_lines_alt=10 "
	{"K17816v021(1)", [] { return new_timinginfo_K17816v021(1); }, "timinginfo_K17816", K17816_TABLES,
		K17816_NUMBERS "sync_delay_lines=18 min_exposure_floor=0.001", {}},
	{"K17816v021(0)", [] { return new_timinginfo_K17816v021(0); }, "timinginfo_K17816", K17816_TABLES,
		K17816_NUMBERS "sync_delay_lines=18", {}},
	{"K17816v022(1)", [] { return new_timinginfo_K17816v022(1); }, "timinginfo_K17816", K17816_TABLES,
		K17816_NUMBERS "sync_delay_lines=5 min_exposure_floor=0.001", {}},
	{"K30910_22v012", [] { return new_timinginfo_K30910_22v012(); }, "timinginfo_K30910_22",
		"table_normal,table_normal_ext=timingtable_K30910_22_v012_spx1",
		"hclock_normal=2592 hclock_normal_ext=2592 readout_extra_lines=16", {}},
	{"K30910_22v101", [] { return new_timinginfo_K30910_22v101(); }, "timinginfo_K30910_22",
		"table_normal,table_normal_ext=timingtable_K30910_22_v101_spx1",
		"hclock_normal=2592 hclock_normal_ext=2592 readout_extra_lines=2", {}},
	{"K30910_22v103", [] { return new_timinginfo_K30910_22v103(); }, "timinginfo_K30910_22",
		"table_normal=timingtable_K30910_22_v101_spx1 table_normal_ext=timingtable_K30910_22_v103_spx1_Ext",
		"hclock_normal=2592 hclock_normal_ext=5320 readout_extra_lines=2 min_exposure=0.003 min_exposure_ext=2e-5 "
		"invalid_exposure_max=0.1 invalid_lines=3 sync_delay_lines=17 invalid_lines_subarray=1 blanking_extra_lines=2", {}},
#define K30910_22_CLIPPED                                                                                                \
	"hclock_normal=2592 hclock_normal_ext=2592 min_exposure=0.001 min_exposure_ext=0.001 invalid_exposure_max=0.1 "    \
	"min_exposure_floor_ext=0.001 invalid_lines=10 sync_delay_lines=18 invalid_lines_subarray=10 "
	{"K30910_22v104(1)", [] { return new_timinginfo_K30910_22v104(1); }, "timinginfo_K30910_22",
		"table_normal,table_normal_ext=timingtable_K30910_22_v101_spx1",
		K30910_22_CLIPPED "readout_extra_lines=2 min_exposure_floor=0.001", {}},
	{"K30910_22v104(0)", [] { return new_timinginfo_K30910_22v104(0); }, "timinginfo_K30910_22",
		"table_normal,table_normal_ext=timingtable_K30910_22_v101_spx1", K30910_22_CLIPPED "readout_extra_lines=2", {}},
	{"K30910_22v250(1)", [] { return new_timinginfo_K30910_22v250(1); }, "timinginfo_K30910_22",
		"table_normal,table_normal_ext=timingtable_K30910_22_v101_spx1 table_slow,table_slow_ext=timingtable_K30910_22_v250_sspS_spx1",
		K30910_22_CLIPPED "readout_extra_lines=2 min_exposure_floor=0.001 hclock_slow=8640 hclock_slow_ext=8640 "
		"min_exposure_slow=0.003 min_exposure_slow_ext=0.003 invalid_lines_alt=10 line_mode_extra_lines=3", {}},
	{"K30910_22v260(1)", [] { return new_timinginfo_K30910_22v260(1); }, "timinginfo_K30910_22",
		"table_normal,table_normal_ext=timingtable_K30910_22_v101_spx1 table_slow,table_slow_ext=timingtable_K30910_22_v250_sspS_spx1",
		K30910_22_CLIPPED "readout_extra_lines=2 min_exposure_floor=0.001 hclock_slow=8640 hclock_slow_ext=8640 "
		"min_exposure_slow=0.003 min_exposure_slow_ext=0.003 invalid_lines_alt=10", {}},
	{"K30910_22v295(1)", [] { return new_timinginfo_K30910_22v295(1); }, "timinginfo_K30910_22",
		"table_normal,table_normal_ext=timingtable_K30910_22_v101_spx1 table_slow,table_slow_ext=timingtable_K30910_22_v295_sspS_spx1",
		K30910_22_CLIPPED "readout_extra_lines=2 min_exposure_floor=0.001 hclock_slow=25920 hclock_slow_ext=25920 "
		"min_exposure_slow=0.01 min_exposure_slow_ext=0.01 invalid_lines_alt=10", {}},
	{"K30910_22C_58(1)", [] { return new_timinginfo_K30910_22C_58(1); }, "timinginfo_K30910_22",
		"table_normal,table_normal_ext=timingtable_K30910_22_v101_spx1 table_slow,table_slow_ext=timingtable_K30910_22_v250_sspS_spx1",
		K30910_22_CLIPPED "readout_extra_lines=12 min_exposure_floor=0.001 hclock_slow=8640 hclock_slow_ext=8640 "
		"min_exposure_slow=0.003 min_exposure_slow_ext=0.003 invalid_lines_alt=10", {}},
	{"K30910_3x", [] { return new_timinginfo_K30910_3x(); }, "timinginfo_K30910_22", "",
		"hclock_normal=5375 hclock_normal_ext=5375 readout_extra_lines=16", {}},
	{nullptr, nullptr, nullptr, nullptr, nullptr, {}},
};
