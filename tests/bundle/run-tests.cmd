@echo off
rem Runs every test case of this folder with kxtestrun.exe, which writes
rem kxtests-results.xml and kxtests-results.txt beside itself. Options are
rem passed on: run-tests.cmd --filter agent_tests.*   run-tests.cmd --list
setlocal
cd /d "%~dp0"
kxtestrun.exe %*
exit /b %errorlevel%
