// Makes a directory current for the life of a scope.
#pragma once

class qPushDirectory
{
public:
	explicit qPushDirectory(const char *path);
	~qPushDirectory();

	qPushDirectory(const qPushDirectory &) = delete;
	qPushDirectory &operator=(const qPushDirectory &) = delete;

private:
	char m_saved[260];
	int m_fd;  // the saved directory when its path does not fit, else -1
};
