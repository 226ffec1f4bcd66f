/*
 * Command objects of the FPS serial command set.
 *
 * One object stands for one three-letter camera command ("SMD A", "?FHO",
 * "FDH 10,20,300"): it writes the command's query, range-query and set texts,
 * checks and reads the camera's one-line answers, and keeps what the model
 * supports, the value the camera last confirmed and the model's default.
 * FPS_COMMAND owns one object per command of the family; the sensor
 * information factories declare the model's ranges on them and the view
 * sends their texts.
 *
 * Answers are outside input: every read is checked against the answer's
 * length, and every text goes into the caller's buffer only whole (a buffer
 * too small is refused with ZELOERR_INVALIDPARAM, nothing is cut or overrun).
 */
#pragma once

#include <stdint.h>

#include "../tavo/cmdtype.h"
#include "array.h"

/* Support flags of a command. */
enum : uint32_t
{
	FPSCMD_QUERYABLE = 0x1, // the camera answers the query text
	FPSCMD_SETTABLE = 0x2,  // the camera accepts the set text
	FPSCMD_VOLATILE = 0x4,  // never taken as known: always sent, queried at the initial exchange
};

class fpscommand
{
public:
	fpscommand(int32_t type, int flags, const char *mnemonic, const char *option);
	virtual ~fpscommand();

	fpscommand(const fpscommand &) = delete;
	fpscommand &operator=(const fpscommand &) = delete;

	/* "?" + mnemonic + option; the character count, or ZELOERR_INVALIDPARAM. */
	virtual int get_query_text(char *buffer, int size) const;
	/* The range query of the command's range kind; 1, 0 without one, or ZELOERR_INVALIDPARAM. */
	virtual int get_queryrange_text(char *buffer, int size) const;
	/* The set text for the default value(s); the character count, or ZELOERR_INVALIDPARAM. */
	virtual int get_defaultsetting_text(char *buffer, int size) const = 0;
	/* The acknowledgement of a set text; 1 or ZELOERR_WRONGHANDSHAKE. */
	virtual int check_response(const char *reply) const;
	/* Stores the extra time of this command's exchanges; answers the old one. */
	virtual int set_timeout(int ms);
	virtual int get_timeout() const;
	/* 1 when the text is this command's query (letters compared without regard to case). */
	virtual int is_query_text(const char *text) const;
	/*
	 * Reads the answer to a query (a terminated text; `length` its length,
	 * the shorter of the two holds) into the value; 1, or
	 * ZELOERR_WRONGHANDSHAKE with the value left unchanged. The base body is
	 * the mnemonic and option check every class runs first.
	 */
	virtual int interpret_response(const char *reply, int length) = 0;
	/* Checks the head of a range answer and moves the cursor past it. */
	virtual int interpret_queryrange_response(const char *&cursor);
	virtual double get_triggerready_protectiontime() const;

	int32_t get_cmdtype() const { return cmdtype; }
	const char *get_mnemonic() const { return mnemonic; }
	const char *get_option() const { return option; }
	int is_queryable() const { return (support_flags & FPSCMD_QUERYABLE) != 0; }
	int is_settable() const { return (support_flags & FPSCMD_SETTABLE) != 0; }
	int is_volatile() const { return (support_flags & FPSCMD_VOLATILE) != 0; }
	/* The model has the command (queryable or settable). */
	int is_supported() const { return (support_flags & (FPSCMD_QUERYABLE | FPSCMD_SETTABLE)) != 0; }

	// The command's record, read and written by the view and the model
	// factories. (The value kind is an int32 here: a member named as the
	// type would hide the type inside the class.)
	uint32_t support_flags : 8;
	uint32_t force_submit : 1;
	int32_t queryrange_kind;
	int32_t cmdtype;
	const char *mnemonic;
	const char *option;
	int32_t mnemonic_length;
	int32_t option_length;
	int32_t timeout;
	int32_t try_count;
	double triggerready_protectiontime;
	int32_t update_value_groups;
	int32_t update_attribute_groups;
	int64_t query_lifetime;
	int64_t query_tick;

protected:
	/* The first rule of every class's submit check: settable-only, volatile or forced commands are always sent. */
	int is_submit_forced() const;
	/* The base check of a query answer of n characters. */
	int check_answer(const char *reply, int n) const;
	/* Where a number of a checked answer of n characters starts (the long and real rule); null at or past its end. */
	const char *number_start(const char *reply, int n) const;
};

/* One letter. */
class fcmd_char : public fpscommand
{
public:
	fcmd_char(int flags, const char *mnemonic, const char *option = "");

	int get_defaultsetting_text(char *buffer, int size) const override;
	int interpret_response(const char *reply, int length) override;

	virtual int check_submit(int letter);
	virtual int get_submit_text(char *buffer, int size, char letter) const;
	virtual int get_value() const;
	virtual int get_stackvalue() const;

	void set_value(char letter);
	int get_cameravalue() const { return cameravalue; }
	int get_valuedefault() const { return valuedefault; }
	void set_valuedefault(char letter);
	/* The letters and default are forgotten; the support flags stay. */
	void reset_support();
	/* Makes the command supported with these letters; the first becomes the default when none is set. */
	void support(const char *letters);
	/* Letters 32 apart (upper and lower case) share a bit. */
	int is_support(char letter) const;
	/* The camera's answer for the current letter. */
	int get_reply_text(char *buffer, int size) const;

protected:
	int32_t cameravalue;
	int32_t stackvalue;
	int32_t valuedefault;
	uint32_t support_letters;
	const char *reply_format;
};

/* One signed 32-bit integer with a range and step, or a list of values. */
class fcmd_long : public fpscommand
{
public:
	fcmd_long(int flags, const char *mnemonic, const char *option = "");
	~fcmd_long() override;

	int get_defaultsetting_text(char *buffer, int size) const override;
	int interpret_response(const char *reply, int length) override;
	int interpret_queryrange_response(const char *&cursor) override;

	virtual int check_submit(int value);
	virtual int get_submit_text(char *buffer, int size, int value) const;

	int get_value() const { return value; }
	int get_valuedefault() const { return valuedefault; }
	void set_value(int v) { value = v; }
	void set_valuedefault(int v) { valuedefault = v; }
	void support_range(int min, int max, int step, int defaultvalue);
	/* The range when one was given: 1, else 0 (outputs untouched). */
	int get_support_range(int &min, int &max, int &step) const;
	/*
	 * Adds the values of the list (the first becomes the default) and widens
	 * the range over them; 1, or 0 when memory ran out (the values added so
	 * far stay).
	 */
	int support_modearray(const array_long &values);
	/* The same over values in the order given (the first of them becomes the default). */
	int support_modearray(const int *values, int count);
	/* The list when it holds a value, else null. */
	const array_long *get_support_array() const;
	int is_support(int v) const;
	int get_reply_text(char *buffer, int size) const;

protected:
	int32_t value;
	int32_t valuedefault;
	int32_t has_range;
	int32_t range_min;
	int32_t range_max;
	int32_t range_step;
	const char *reply_format;
	array_long support_values;
};

/* One double. */
class fcmd_real : public fpscommand
{
public:
	fcmd_real(int flags, const char *mnemonic, const char *option = "");

	int get_defaultsetting_text(char *buffer, int size) const override;
	int interpret_response(const char *reply, int length) override;
	int interpret_queryrange_response(const char *&cursor) override;

	virtual int check_submit(double value);
	virtual int get_submit_text(char *buffer, int size, double value) const;

	double get_value() const { return value; }
	double get_valuedefault() const { return valuedefault; }
	void set_value(double v) { value = v; }
	void set_valuedefault(double v) { valuedefault = v; }
	void support_range(double min, double max, double step);
	int get_support_range(double &min, double &max, double &step) const;
	int is_support(double x) const;
	int get_reply_text(char *buffer, int size) const;

protected:
	double value;
	double valuedefault;
	double range_min;
	double range_max;
	double range_step;
	const char *reply_format;
};

/* The four values of a window of two sensor halves ("FDH", "FDV"): two starts and two lengths. */
class fcmd_FDHV : public fpscommand
{
public:
	explicit fcmd_FDHV(const char *mnemonic);

	int get_defaultsetting_text(char *buffer, int size) const override;
	int interpret_response(const char *reply, int length) override;

	virtual int check_submit(int a, int b, int c, int d);
	/* Three values when the two lengths agree, else four. */
	virtual int get_submit_text(char *buffer, int size, int a, int b, int c, int d) const;

	/* Part i's value or default; -1 for an index outside 0..3. */
	int get_value(int i) const;
	int get_valuedefault(int i) const;
	int get_value(int &a, int &b, int &c, int &d) const;
	int get_valuedefault(int &a, int &b, int &c, int &d) const;
	void set_value(int i, int v);
	void set_valuedefault(int i, int v);
	void set_value(int a, int b, int c, int d);
	void set_valuedefault(int a, int b, int c, int d);
	void support_range(int i, int min, int max, int step, int defaultvalue);
	int get_support_range(int i, int &min, int &max, int &step) const;
	int is_support(int i, int v) const;
	/* Each value within its part's range, and each start plus its length within the lengths' maxima. */
	int is_support(int a, int b, int c, int d) const;
	int get_reply_text(char *buffer, int size) const;

protected:
	struct part
	{
		int32_t value;
		int32_t min;
		int32_t max;
		int32_t step;
		int32_t valuedefault;
	};
	part parts[4];
};
