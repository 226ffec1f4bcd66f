// The keys that open a camera's write access: the word the register
// cameras take at register 0 and the adjust-mode commands of the command
// cameras with the reply that opens it. They are no part of the program:
// an installation that may change settings keeps them in "zeloconfig.conf"
// of the configuration folder of the libzeloapi the tool runs against. They
// are never printed; without them no write access is opened.
#pragma once

#include <stdint.h>

#include <string>

class ctrlregkeys
{
public:
	ctrlregkeys();
	~ctrlregkeys();
	ctrlregkeys(const ctrlregkeys &other);
	ctrlregkeys &operator=(const ctrlregkeys &other);

	// The keys of the installation the running libzeloapi belongs to (read
	// once); empty keys when the file is missing or unreadable.
	static const ctrlregkeys &installed();
	// The setting file of that installation ("" when the library's folder
	// cannot be found).
	static std::string installed_path();

	// Reads "key value" lines ('#' starts a comment): "unlock" (a number,
	// hexadecimal with 0x), "adjust.open", "adjust.openreply",
	// "adjust.enable", "adjust.close" (texts without blanks). A key whose
	// value is malformed counts as missing.
	void parse(const std::string &text);
	bool load(const std::string &path);
	void clear();

	bool has_unlock() const { return m_hasunlock; }
	uint32_t unlock() const { return m_unlock; }
	// All four adjust-mode texts are present.
	bool has_adjust() const;
	const std::string &adjust_open() const { return m_open; }
	const std::string &adjust_openreply() const { return m_openreply; }
	const std::string &adjust_enable() const { return m_enable; }
	const std::string &adjust_close() const { return m_close; }

private:
	bool m_hasunlock;
	uint32_t m_unlock;
	std::string m_open;
	std::string m_openreply;
	std::string m_enable;
	std::string m_close;
};
