// Access to a camera's setting registers through the public API: the
// interface CTRLREG and its three classes, EEPROM words by serial commands
// (CTRLREGCMD, ctrlreg_cmd.cpp), IIDC 1.32 quadlets (CTRLIIDC132) and IIDC2
// registers by direct I/O (CTRLREGIIDC2, both in ctrlreg_iidc.cpp). Write
// access is opened with the installation's access keys (ctrlregkeys.h).
#pragma once

#include <stdint.h>

#include "ctrlregkeys.h"
#include "zeloapi4.h"

class CTRLREG
{
public:
	CTRLREG(HZELO hzelo, const ctrlregkeys &keys);
	virtual ~CTRLREG();
	CTRLREG(const CTRLREG &) = delete;
	CTRLREG &operator=(const CTRLREG &) = delete;

	// Width of one setting word in bytes: 2 or 4.
	virtual long get_accessunit() = 0;
	virtual bool regread(uint16_t address, uint32_t &value) = 0;
	virtual bool regwrite(uint16_t address, uint32_t value) = 0;
	// Opens the camera's write access; closes it again.
	virtual bool set_psword() = 0;
	virtual bool reset_psword() = 0;

protected:
	// True once write access is open; opens it first while it is not, so a
	// failed opening is tried again at every access.
	bool open_access() { return !m_bFirstAccess || set_psword(); }

	HZELO m_hzelo;
	bool m_bFirstAccess;
	// A copy of the keys, cleared when the object goes.
	ctrlregkeys m_keys;
};

// EEPROM words by "!EPR" and "!EPW" over the camera's serial channel, in
// the camera's adjust mode.
class CTRLREGCMD : public CTRLREG
{
public:
	CTRLREGCMD(HZELO hzelo, const ctrlregkeys &keys);
	~CTRLREGCMD() override;

	long get_accessunit() override { return 2; }
	bool regread(uint16_t address, uint32_t &value) override;
	bool regwrite(uint16_t address, uint32_t value) override;
	bool set_psword() override;
	bool reset_psword() override;

	// One exchange: the reply's length without its CR, 0 when the exchange
	// failed or nothing came back.
	int sendrecv(const char *text, char *reply, int size);
};

// IIDC 1.32 register quadlets at 0xFFFF:(0xF0E00000 | address), through
// the old interface's IEEE 1394 parameter blocks.
class CTRLIIDC132 : public CTRLREG
{
public:
	CTRLIIDC132(HZELO hzelo, const ctrlregkeys &keys);

	long get_accessunit() override { return 4; }
	bool regread(uint16_t address, uint32_t &value) override;
	bool regwrite(uint16_t address, uint32_t value) override;
	bool set_psword() override;
	bool reset_psword() override { return true; }

private:
	bool rawread(uint16_t address, uint32_t &value);
	bool rawwrite(uint16_t address, uint32_t value);
};

// IIDC2 registers at m_highoffset:(m_offset | address) by direct I/O.
class CTRLREGIIDC2 : public CTRLREG
{
public:
	CTRLREGIIDC2(HZELO hzelo, const ctrlregkeys &keys);

	long get_accessunit() override { return 4; }
	bool regread(uint16_t address, uint32_t &value) override;
	bool regwrite(uint16_t address, uint32_t value) override;
	bool set_psword() override;
	bool reset_psword() override { return true; }

	void set_offsetaddr(uint32_t highoffset, uint32_t offset)
	{
		m_highoffset = highoffset;
		m_offset = offset;
	}

private:
	bool rawread(uint16_t address, uint32_t &value);
	bool rawwrite(uint16_t address, uint32_t value);

	uint32_t m_highoffset;
	uint32_t m_offset;
};

// Factories: each returns a new object the caller deletes; construction
// already tries to open write access (a failure is not reported). The keys
// are the installation's (ctrlregkeys::installed) unless given.
CTRLREG *new_ctrlreg_command(HZELO hzelo);
CTRLREG *new_ctrlreg_iidc132(HZELO hzelo);
CTRLREG *new_ctrlreg_iidc200(HZELO hzelo);
CTRLREG *new_ctrlreg_command(HZELO hzelo, const ctrlregkeys &keys);
CTRLREG *new_ctrlreg_iidc132(HZELO hzelo, const ctrlregkeys &keys);
CTRLREG *new_ctrlreg_iidc200(HZELO hzelo, const ctrlregkeys &keys);

// Whether a bus text names a FireBird CoaXPress frame grabber ("AS-FBD",
// ignoring case).
bool is_firebird_bus(const char *bus);
