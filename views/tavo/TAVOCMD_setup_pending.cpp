/*
 * The setups of the model families whose descriptions are not written yet
 * (the K8750, K1898, K1369, K7003, K7629, K7495, K4957, K50289, K17021,
 * K30910, K60487, K43896, K22075, K17816, K92531, K78561, K45272, K41876,
 * K24085, K53110, 16V_ODUDUD and V91611 cameras). The dispatch already
 * reaches them; each leaves the command set as the constructor built it.
 */
#include "TAVOCMD.h"

void TAVO_COMMAND::setup_K50289_528()
{
}

void TAVO_COMMAND::setup_K50289_A01()
{
}

void TAVO_COMMAND::setup_K50289_C01()
{
}

void TAVO_COMMAND::setup_K50289jig()
{
}

void TAVO_COMMAND::setup_K17021_proto()
{
}

void TAVO_COMMAND::setup_K30910_10()
{
}

void TAVO_COMMAND::setup_K30910_3x(int)
{
}

void TAVO_COMMAND::setup_K30910QX1()
{
}

void TAVO_COMMAND::setup_16VODUDUD()
{
}

void TAVO_COMMAND::setup_K30910_34C_01()
{
}

void TAVO_COMMAND::setup_K22075_01()
{
}

void TAVO_COMMAND::setup_K92531_jig01()
{
}

void TAVO_COMMAND::setup_K78561_01(CAMERAMODEL)
{
}

void TAVO_COMMAND::setup_K45272_01()
{
}

void TAVO_COMMAND::setup_K41876_01()
{
}

void TAVO_COMMAND::setup_K24085_50E_50()
{
}

void TAVO_COMMAND::setup_K24085_51E_51()
{
}

