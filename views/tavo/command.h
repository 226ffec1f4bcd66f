/*
 * Command objects of the TAVO serial command set, read side.
 *
 * One object per camera text command holds what the camera confirmed, what
 * is staged to be sent, the default and what the model supports (letters,
 * ranges). The timing objects read them through `TAVO_COMMAND`; formatting
 * commands and parsing replies build on these classes in the command layer.
 */
#pragma once

#include <stdint.h>

/* Support bits of every command. */
enum : uint32_t
{
	COMMAND_SUPPORT_READABLE = 0x01,
	COMMAND_SUPPORT_SETTABLE = 0x02, // also set once the range is known
	COMMAND_SUPPORT_VOLATILE = 0x04,
	COMMAND_SUPPORT_QUERYINIT = 0x40,
	COMMAND_SUPPORT_ALTERNATE = 0x80, // bit 7: lookups that read one of a pair (SSP, SSP2) take the other
};

class command
{
public:
	command(uint32_t attribute, const char *name, const char *suffix = "");
	virtual ~command();

	command(const command &) = delete;
	command &operator=(const command &) = delete;

	const char *get_name() const { return m_name; }
	const char *get_suffix() const { return m_suffix; }
	uint32_t get_attribute() const { return m_attribute; }

	uint32_t get_support() const { return m_support; }
	void set_support(uint32_t bits) { m_support = bits; }
	void add_support(uint32_t bits) { m_support |= bits; }
	/* Bit 0: the camera answers the command. */
	int is_readable() const { return (m_support & COMMAND_SUPPORT_READABLE) != 0; }
	int is_settable() const { return (m_support & COMMAND_SUPPORT_SETTABLE) != 0; }
	/* Either bit: the model has the command. */
	int is_supported() const { return (m_support & (COMMAND_SUPPORT_READABLE | COMMAND_SUPPORT_SETTABLE)) != 0; }

protected:
	uint32_t m_attribute;
	uint32_t m_support;
	char m_name[8];
	char m_suffix[4];
};

/* One letter. */
class cmd_char : public command
{
public:
	cmd_char(uint32_t attribute, const char *name, const char *suffix = "");

	/* The staged letter unless none is staged or the command is inhibited, else the confirmed one. */
	char get_value() const;
	char get_cameravalue() const { return m_cameravalue; }
	virtual int is_same(char c) const;
	/* The letter is one the model offers. */
	int is_support(char c) const;

	void set_cameravalue(char c) { m_cameravalue = c; }
	void set_stackvalue(char c);
	void clear_stackvalue() { m_stacked = 0; }
	void set_inhibit(int on) { m_inhibited = on; }
	/* The letters the model offers; they make the command readable and settable. */
	void set_supportletters(const char *letters);

protected:
	uint32_t m_letters;
	char m_cameravalue;
	char m_stackvalue;
	int m_stacked;
	int m_inhibited;
};

/* The acquire mode: while the camera is idle it compares with its registered letter. */
class cmd_AMD : public cmd_char
{
public:
	cmd_AMD();

	int is_same(char c) const override;

	void set_registeredvalue(char c) { m_registered = c; }
	void set_idle(int idle) { m_idle = idle; }

private:
	char m_registered;
	int m_idle;
};

/* An integer value with the range, step and modulus rules of the camera. */
struct cmd_longvalue
{
	int32_t cameravalue = 0;
	int32_t stackvalue = 0;
	int32_t valuedefault = 0;
	int32_t min = 0, max = 0, step = 0;
	int32_t modulus = 0, remainder = 0;
	int stacked = 0;
	int ranged = 0;

	int32_t value() const;
};

class cmd_long : public command
{
public:
	cmd_long(uint32_t attribute, const char *name, const char *suffix = "");

	/*
	 * The staged value when one is staged, else the confirmed one; with a
	 * range it is clamped into it and raised onto the next step from the
	 * minimum, then onto the set remainder of the modulus.
	 */
	int32_t get_value() const { return m_value.value(); }
	int32_t get_cameravalue() const { return m_value.cameravalue; }
	int32_t get_valuedefault() const { return m_value.valuedefault; }
	/* 1 with the range when one is set, else 0. */
	int get_support_range(int32_t &min, int32_t &max, int32_t &step) const;

	void set_cameravalue(int32_t v) { m_value.cameravalue = v; }
	void set_stackvalue(int32_t v);
	void clear_stackvalue() { m_value.stacked = 0; }
	void set_valuedefault(int32_t v) { m_value.valuedefault = v; }
	void set_support_range(int32_t min, int32_t max, int32_t step);
	void set_modulus(int32_t modulus, int32_t remainder);

protected:
	cmd_longvalue m_value;
};

/* An integer sent in hexadecimal; read as any integer. */
class cmd_hexlong : public cmd_long
{
public:
	using cmd_long::cmd_long;
};

/* "ADS": an integer command (its adjust form belongs to the sending side). */
class cmd_ADS : public cmd_long
{
public:
	cmd_ADS();
};

/* Two integers, each with its own range. */
class cmd_long2 : public command
{
public:
	cmd_long2(uint32_t attribute, const char *name, const char *suffix = "");

	int32_t get_value(int i) const;
	int get_support_range(int i, int32_t &min, int32_t &max, int32_t &step) const;

	void set_cameravalue(int i, int32_t v);
	void set_support_range(int i, int32_t min, int32_t max, int32_t step);

private:
	cmd_longvalue m_values[2];
};

/* Three per-colour counts (red, green, blue). */
class cmd_rgblong : public command
{
public:
	cmd_rgblong(uint32_t attribute, const char *name, const char *suffix = "");

	int32_t get_value(int i) const;
	void set_cameravalue(int i, int32_t v);

private:
	int32_t m_values[3];
};

/* The four values of the SDH and SDV area commands. */
class cmd_SDHV : public command
{
public:
	cmd_SDHV(uint32_t attribute, const char *name);

	int32_t get_value(int i) const;
	void get_value(int32_t &a, int32_t &b, int32_t &c, int32_t &d) const;
	void set_cameravalue(int i, int32_t v);

private:
	int32_t m_values[4];
};

/* The sub-array: offset, size and binning. */
class cmd_SAR : public command
{
public:
	cmd_SAR();

	/* The staged region when one is staged, else the confirmed one. */
	bool get_value(int32_t &x, int32_t &y, int32_t &width, int32_t &height, int32_t &binning) const;

	void set_cameravalue(int32_t x, int32_t y, int32_t width, int32_t height, int32_t binning);
	void set_stackvalue(int32_t x, int32_t y, int32_t width, int32_t height, int32_t binning);
	void clear_stackvalue() { m_stacked = 0; }

private:
	int32_t m_camera[5];
	int32_t m_stack[5];
	int m_stacked;
};

/* A real value with range and default. */
class cmd_real : public command
{
public:
	cmd_real(uint32_t attribute, const char *name, const char *suffix = "");

	double get_value() const { return m_stacked ? m_stackvalue : m_cameravalue; }
	double get_valuedefault() const { return m_valuedefault; }
	/* 1 with the range when one is set, else 0. */
	int get_support_range(double &min, double &max, double &step) const;

	void set_cameravalue(double v) { m_cameravalue = v; }
	void set_stackvalue(double v);
	void clear_stackvalue() { m_stacked = 0; }
	void set_valuedefault(double v) { m_valuedefault = v; }
	void set_support_range(double min, double max, double step);

protected:
	double m_cameravalue, m_stackvalue, m_valuedefault;
	double m_min, m_max, m_step;
	int m_stacked;
	int m_ranged;
};

/* A time in seconds. */
class cmd_time : public cmd_real
{
public:
	cmd_time(uint32_t attribute, const char *name, const char *suffix = "");

	/* The current time; the default while the keep-default flag is set. */
	double get_value() const { return m_keepdefault ? m_valuedefault : cmd_real::get_value(); }
	int get_significant_digits() const { return m_digits; }

	void set_keepdefault(int on) { m_keepdefault = on; }
	void set_significant_digits(int digits) { m_digits = digits; }

private:
	int m_keepdefault;
	int m_digits;
};

/* A real value per channel (1 and 2); reads address the channel last targeted. */
class cmd_real_ch : public command
{
public:
	cmd_real_ch(uint32_t attribute, const char *name, const char *suffix = "/");

	/* Selects the channel of the following reads; the readers do this on a const command set. */
	void set_target_channel(int channel) const;
	int get_target_channel() const { return m_target; }

	double get_value() const;
	double get_valuedefault() const;
	int get_support_range(double &min, double &max, double &step) const;

	void set_cameravalue(int channel, double v);
	void set_valuedefault(int channel, double v);
	void set_support_range(int channel, double min, double max, double step);

private:
	struct chvalue
	{
		double value = 0, valuedefault = 0, min = 0, max = 0, step = 0;
		int ranged = 0;
	};
	const chvalue &current() const;

	chvalue m_channels[2];
	mutable int m_target;
};

class cmd_time_ch : public cmd_real_ch
{
public:
	using cmd_real_ch::cmd_real_ch;
};

/* The reply text of a text command. */
class cmd_text : public command
{
public:
	cmd_text(uint32_t attribute, const char *name, const char *suffix = "", int textsize = 32);

	const char *get_text() const { return m_text; }
	void set_text(const char *text);

private:
	char m_text[68];
	int m_textsize;
};

/* A text chosen from the model's list (area presets). */
class cmd_textlist : public cmd_text
{
public:
	using cmd_text::cmd_text;
};
