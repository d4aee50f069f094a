<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>AbsPointerTabEncoder</name>
    <message>
        <source>设置绝对鼠标</source>
        <translation>Set absolute mouse</translation>
    </message>
    <message>
        <source>设置相对鼠标</source>
        <translation>Set relative mouse</translation>
    </message>
</context>
<context>
    <name>CompositionRoot</name>
    <message>
        <source>USB按键配置软件</source>
        <translation>USB Key Configuration</translation>
    </message>
    <message>
        <source>热键：桌面门户的全局快捷键（F9询问设备身份，Pause紧急停止）</source>
        <translation>Hot keys: the desktop portal&apos;s global shortcuts (F9 identifies the device, Pause is the emergency stop)</translation>
    </message>
</context>
<context>
    <name>DeviceSession</name>
    <message>
        <source>检测到设备已连接</source>
        <translation>Device connected</translation>
    </message>
    <message>
        <source>无法读写设备，请安装 udev 规则 70-pinkeys.rules 后重新插入设备</source>
        <translation>Cannot read or write the device: install the udev rule 70-pinkeys.rules, then plug the device in again</translation>
    </message>
</context>
<context>
    <name>InputBackend</name>
    <message>
        <source>允许写入/dev/uinput（安装70-pinkeys-uinput.rules，见README）后可在所有窗口中输入</source>
        <translation>allow writing to /dev/uinput (install 70-pinkeys-uinput.rules, see the README) to type into every window</translation>
    </message>
    <message>
        <source>模拟输入：XTest（由--input-backend指定）</source>
        <translation>Input injection: XTest (set by --input-backend)</translation>
    </message>
    <message>
        <source>模拟输入：uinput（由--input-backend指定）</source>
        <translation>Input injection: uinput (set by --input-backend)</translation>
    </message>
    <message>
        <source>模拟输入：uinput（Wayland会话）</source>
        <translation>Input injection: uinput (Wayland session)</translation>
    </message>
    <message>
        <source>模拟输入：无法使用uinput（无法打开/dev/uinput：%1），改用XTest；%2</source>
        <translation>Input injection: uinput cannot be used (cannot open /dev/uinput: %1), using XTest; %2</translation>
    </message>
    <message>
        <source>模拟输入：XTest，在Wayland会话中只能输入到X11窗口（无法打开/dev/uinput：%1）；%2</source>
        <translation>Input injection: XTest, which reaches only X11 windows in a Wayland session (cannot open /dev/uinput: %1); %2</translation>
    </message>
    <message>
        <source>模拟输入：不可用，既没有X11显示也没有Wayland会话</source>
        <translation>Input injection: unavailable, there is neither an X11 display nor a Wayland session</translation>
    </message>
    <message>
        <source>模拟输入：XTest（X11会话）</source>
        <translation>Input injection: XTest (X11 session)</translation>
    </message>
    <message>
        <source>（或安装提供远程桌面的桌面门户，如xdg-desktop-portal-gnome或xdg-desktop-portal-kde）</source>
        <translation> (or install a desktop portal that offers remote desktop, such as xdg-desktop-portal-gnome or xdg-desktop-portal-kde)</translation>
    </message>
    <message>
        <source>模拟输入：远程桌面门户（由--input-backend指定）</source>
        <translation>Input injection: the portal&apos;s remote desktop (set by --input-backend)</translation>
    </message>
    <message>
        <source>模拟输入：桌面门户没有提供远程桌面，改用XTest</source>
        <translation>Input injection: the desktop portal offers no remote desktop, using XTest</translation>
    </message>
    <message>
        <source>模拟输入：远程桌面门户（Wayland会话，首次运行脚本时桌面会请求允许）</source>
        <translation>Input injection: the portal&apos;s remote desktop (Wayland session; the desktop asks for permission at the first script run)</translation>
    </message>
    <message>
        <source>（此合成器未提供wlroots虚拟键盘与虚拟指针协议）</source>
        <translation> (this compositor offers no wlroots virtual keyboard and pointer protocols)</translation>
    </message>
    <message>
        <source>模拟输入：wlroots虚拟键盘与虚拟指针（由--input-backend指定）</source>
        <translation>Input injection: wlroots virtual keyboard and pointer (set by --input-backend)</translation>
    </message>
    <message>
        <source>模拟输入：无法使用wlroots（合成器未提供虚拟键盘与虚拟指针协议），改用会话的选择。</source>
        <translation>Input injection: wlroots cannot be used (the compositor offers no virtual keyboard and pointer protocols), using the session&apos;s choice. </translation>
    </message>
    <message>
        <source>模拟输入：wlroots虚拟键盘与虚拟指针（合成器提供，无需额外权限）</source>
        <translation>Input injection: wlroots virtual keyboard and pointer (offered by the compositor, no extra rights needed)</translation>
    </message>
</context>
<context>
    <name>InputReportDecoder</name>
    <message>
        <source>硬件类型：%1  软件版本：%2  </source>
        <translation>Hardware type: %1  Firmware version: %2  </translation>
    </message>
    <message>
        <source>红外版</source>
        <translation>infrared</translation>
    </message>
    <message>
        <source>按键第%1路按下</source>
        <translation>Key %1 pressed</translation>
    </message>
    <message>
        <source>按键第%1路松开</source>
        <translation>Key %1 released</translation>
    </message>
    <message>
        <source>设置成功</source>
        <translation>Set OK</translation>
    </message>
    <message>
        <source>读取键值成功，重新插入USB生效</source>
        <translation>Keys read; plug the USB device in again to use them</translation>
    </message>
    <message>
        <source> 设置成功</source>
        <translation> Set OK</translation>
    </message>
    <message>
        <source>设置VID/PID成功</source>
        <translation>VID/PID set</translation>
    </message>
    <message>
        <source>已清空配置，请重新上电</source>
        <translation>Configuration cleared; power the device again</translation>
    </message>
    <message>
        <source>红外遥控按键[%1]按下%2  </source>
        <translation>IR remote key [%1] pressed %2  </translation>
    </message>
    <message>
        <source>检测到红外遥控按键%1 %2 %3 %4  </source>
        <translation>IR remote key detected %1 %2 %3 %4  </translation>
    </message>
</context>
<context>
    <name>JoystickTabEncoder</name>
    <message>
        <source>设置JOY：</source>
        <translation>Set JOY:</translation>
    </message>
</context>
<context>
    <name>KeyConfigEncoder</name>
    <message>
        <source>请选择引脚</source>
        <translation>Choose a pin</translation>
    </message>
    <message>
        <source>请先按红外遥控确定红外码</source>
        <translation>Press the IR remote first to set the IR code</translation>
    </message>
</context>
<context>
    <name>KeyboardTabEncoder</name>
    <message>
        <source>使用手动输入HID键值设置</source>
        <translation>Using the HID code typed by hand</translation>
    </message>
    <message>
        <source>设置按键值...</source>
        <translation>Set Key...</translation>
    </message>
</context>
<context>
    <name>MouseTabEncoder</name>
    <message>
        <source>设置鼠标按键</source>
        <translation>Set mouse button</translation>
    </message>
    <message>
        <source>参数异常</source>
        <translation>Bad parameter</translation>
    </message>
    <message>
        <source>设置鼠标移动</source>
        <translation>Set mouse move</translation>
    </message>
</context>
<context>
    <name>MultimediaTabEncoder</name>
    <message>
        <source>未识别选项！</source>
        <translation>Unknown option!</translation>
    </message>
    <message>
        <source>使用自定义数据</source>
        <translation>Using custom data</translation>
    </message>
    <message>
        <source>设置多媒体值/消费电子...</source>
        <translation>Set multimedia key...</translation>
    </message>
</context>
<context>
    <name>PcOperationTabEncoder</name>
    <message>
        <source>设置电脑操作类型</source>
        <translation>Set PC operation</translation>
    </message>
</context>
<context>
    <name>PickerReadouts</name>
    <message>
        <source>颜色RGB：</source>
        <translation>Colour RGB: </translation>
    </message>
</context>
<context>
    <name>PinProgrammer</name>
    <message>
        <source>无法保存引脚记录：%1</source>
        <translation>Cannot keep the record of the pin: %1</translation>
    </message>
</context>
<context>
    <name>PortalGlobalHotkey</name>
    <message>
        <source>询问设备的身份</source>
        <translation>Ask the device for its identity</translation>
    </message>
    <message>
        <source>停止所有正在运行的脚本</source>
        <translation>Stop every running script</translation>
    </message>
</context>
<context>
    <name>ProgramEntry</name>
    <message>
        <source>程序已运行 请双击桌面右下角图标打开</source>
        <translation>The program is running already: double-click its tray icon to open it</translation>
    </message>
    <message>
        <source>pinkeys 后台代理正在运行（进程 %1），窗口不能同时运行。
请先停止它：systemctl --user stop pinkeys-agent.service
或：kill %1</source>
        <translation>The pinkeys background agent is running (process %1); the window cannot run beside it.
Stop it first: systemctl --user stop pinkeys-agent.service
or: kill %1</translation>
    </message>
</context>
<context>
    <name>RegionCapture</name>
    <message>
        <source>无法写入文件 &quot;%1&quot;：%2</source>
        <translation>Cannot write the file &quot;%1&quot;: %2</translation>
    </message>
</context>
<context>
    <name>RunThread</name>
    <message>
        <source>无法启动程序：</source>
        <translation>Cannot start the program: </translation>
    </message>
    <message>
        <source>无法模拟键盘和鼠标：没有可用的X11显示</source>
        <translation>Cannot simulate keyboard and mouse: no X11 display</translation>
    </message>
</context>
<context>
    <name>ScriptEditorBinding</name>
    <message>
        <source>特殊按键 参数请用中括号括起来如[F10]  [ENTER]</source>
        <translation>Put special keys in square brackets, like [F10]  [ENTER]</translation>
    </message>
    <message>
        <source>3秒后开始演示运行</source>
        <translation>The trial run starts in 3 seconds</translation>
    </message>
</context>
<context>
    <name>ScriptStep</name>
    <message>
        <source>键盘vk:%1H </source>
        <translation>Key vk:%1H </translation>
    </message>
    <message>
        <source>延时%1毫秒</source>
        <translation>Delay %1 ms</translation>
    </message>
    <message>
        <source>无法解析指令：</source>
        <translation>Cannot read the step: </translation>
    </message>
    <message>
        <source>运行结束</source>
        <translation>Run finished</translation>
    </message>
    <message numerus="yes">
        <source>开始运行：共%n 条指令</source>
        <translation>
            <numerusform>Run started: %n step</numerusform>
            <numerusform>Run started: %n steps</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>紧急停止：已停止%n个脚本运行</source>
        <translation>
            <numerusform>Emergency stop: %n script run stopped</numerusform>
            <numerusform>Emergency stop: %n script runs stopped</numerusform>
        </translation>
    </message>
    <message>
        <source>找不到要打开的文件或文件夹：</source>
        <translation>File or folder to open not found: </translation>
    </message>
    <message>
        <source>第%1行的延时不是数字，运行停止：%2</source>
        <translation>The delay of line %1 is not a number; the run stops: %2</translation>
    </message>
</context>
<context>
    <name>SessionInjectors</name>
    <message>
        <source>模拟输入：桌面已允许远程桌面会话</source>
        <translation>Input injection: the desktop allowed the remote desktop session</translation>
    </message>
    <message>
        <source>模拟输入：远程桌面会话已结束，将重新请求</source>
        <translation>Input injection: the remote desktop session ended; it will be asked for again</translation>
    </message>
    <message>
        <source>模拟输入：用户拒绝了远程桌面会话，本次启动改用XTest</source>
        <translation>Input injection: the user refused the remote desktop session; XTest is used until the next start</translation>
    </message>
    <message>
        <source>模拟输入：无法开始远程桌面会话（%1），本次运行改用XTest</source>
        <translation>Input injection: the remote desktop session cannot start (%1); this run uses XTest</translation>
    </message>
    <message>
        <source>模拟输入：无法使用%1（%2），改用XTest</source>
        <translation>Input injection: %1 cannot be used (%2), using XTest</translation>
    </message>
    <message>
        <source>，键盘布局：%1</source>
        <translation>, keyboard layout: %1</translation>
    </message>
    <message>
        <source>，键盘布局：合成器的键盘布局</source>
        <translation>, keyboard layout: the compositor&apos;s</translation>
    </message>
</context>
<context>
    <name>StringTabEncoder</name>
    <message>
        <source>字符:</source>
        <translation>Character:</translation>
    </message>
    <message>
        <source>设置字符串(多键)类型：</source>
        <translation>Set string (keys): </translation>
    </message>
</context>
<context>
    <name>Text</name>
    <message>
        <source>xkbcommon无法启动</source>
        <translation>xkbcommon cannot start</translation>
    </message>
    <message>
        <source>无法生成键盘布局%1的键盘映射</source>
        <translation>no keymap for the layout %1</translation>
    </message>
    <message>
        <source>无法读取合成器的键盘映射</source>
        <translation>the compositor&apos;s keymap cannot be read</translation>
    </message>
</context>
<context>
    <name>pinkeys::DeviceMaintenance</name>
    <message>
        <source>未找到游戏杆测试程序 %1，请安装软件包 %1</source>
        <translation>The joystick test program %1 was not found; install the package %1</translation>
    </message>
    <message>
        <source>无法启动游戏杆测试程序 %1</source>
        <translation>Cannot start the joystick test program %1</translation>
    </message>
</context>
<context>
    <name>pinkeys::PickerCallers</name>
    <message>
        <source>请移动到目标位置后点击屏幕选择坐标</source>
        <translation>Move to the place, then click the screen to pick it</translation>
    </message>
    <message>
        <source>请点击屏幕选择坐标</source>
        <translation>Click the screen to pick a position</translation>
    </message>
</context>
<context>
    <name>pinkeys::PinBatch</name>
    <message>
        <source>批量设置引脚%1...</source>
        <translation>Batch: setting pin %1...</translation>
    </message>
    <message>
        <source>无法保存引脚记录：%1</source>
        <translation>Cannot keep the record of the pin: %1</translation>
    </message>
</context>
<context>
    <name>pinkeys::ProfileBinding</name>
    <message>
        <source>保存配置方案…</source>
        <translation>Save profile…</translation>
    </message>
    <message>
        <source>载入配置方案…</source>
        <translation>Load profile…</translation>
    </message>
    <message>
        <source>配置方案已写入</source>
        <translation>Profile written</translation>
    </message>
    <message>
        <source>配置方案未写完：%1</source>
        <translation>Profile not written to the end: %1</translation>
    </message>
    <message>
        <source>请先选择设备</source>
        <translation>Select a device first</translation>
    </message>
    <message>
        <source>本工具还没有设置过此设备的引脚</source>
        <translation>pinkeys has not programmed any pin of this device yet</translation>
    </message>
    <message>
        <source>配置方案已保存：%1</source>
        <translation>Profile saved: %1</translation>
    </message>
    <message>
        <source>配置方案有误，未发送任何设置：
%1</source>
        <translation>The profile has problems; nothing was sent:
%1</translation>
    </message>
    <message>
        <source>此配置方案是为序列号为“%1”的设备制作的，要写入序列号为“%2”的设备吗？</source>
        <translation>The profile was made for the device with serial &quot;%1&quot;. Write it into the device with serial &quot;%2&quot;?</translation>
    </message>
    <message>
        <source>载入配置方案：%1</source>
        <translation>Loading profile: %1</translation>
    </message>
</context>
<context>
    <name>pinkeys::ScriptEngine</name>
    <message>
        <source>脚本线程启动...</source>
        <translation>Script thread started...</translation>
    </message>
    <message>
        <source>脚本文件不存在,请先设置。</source>
        <translation>The script file does not exist; set it first. </translation>
    </message>
    <message>
        <source>执行电脑脚本操作</source>
        <translation>Running the PC script of pin </translation>
    </message>
    <message>
        <source>无法读取脚本文件：</source>
        <translation>Cannot read the script file: </translation>
    </message>
    <message>
        <source>紧急停止热键Pause注册失败</source>
        <translation>Cannot register the emergency stop hot key Pause</translation>
    </message>
    <message>
        <source>无法读取脚本：</source>
        <translation>Cannot read the script: </translation>
    </message>
</context>
<context>
    <name>pinkeys::TForm1</name>
    <message>
        <source>事件日志</source>
        <translation>Event log</translation>
    </message>
    <message>
        <source>设备列表</source>
        <translation>Device list</translation>
    </message>
    <message>
        <source>设备ID：</source>
        <translation>Device ID:</translation>
    </message>
    <message>
        <source>读取设备编号</source>
        <translation>Read ID</translation>
    </message>
    <message>
        <source>重启</source>
        <translation>Restart</translation>
    </message>
    <message>
        <source>固件升级</source>
        <translation>Firmware update</translation>
    </message>
    <message>
        <source>引脚</source>
        <translation>PIN</translation>
    </message>
    <message>
        <source>按下按键软件会提示是第几路并自动选择</source>
        <translation>Press a key: the tool tells which pin it is and selects it</translation>
    </message>
    <message>
        <source>低电平</source>
        <translation>Low level</translation>
    </message>
    <message>
        <source>高电平</source>
        <translation>High level</translation>
    </message>
    <message>
        <source>上升沿</source>
        <translation>Rising edge</translation>
    </message>
    <message>
        <source>下降沿</source>
        <translation>Falling edge</translation>
    </message>
    <message>
        <source>上下边沿</source>
        <translation>Both edges</translation>
    </message>
    <message>
        <source>禁用</source>
        <translation>Disabled</translation>
    </message>
    <message>
        <source>触发方式</source>
        <translation>Trigger</translation>
    </message>
    <message>
        <source>低电平触发（支持连按）</source>
        <translation>Low level (repeats)</translation>
    </message>
    <message>
        <source>下降沿触发 （单次点动）</source>
        <translation>Falling edge (once)</translation>
    </message>
    <message>
        <source>上下边沿触发（开关型）</source>
        <translation>Both edges (switch)</translation>
    </message>
    <message>
        <source>键盘模式</source>
        <translation>Keyboard mode</translation>
    </message>
    <message>
        <source>低电平触发，一直按着一直输入和电脑键盘类似 默认为此模式
下降沿触发，一直按着只会触发一次键盘输入，脚踏开关等可以用此种模式
边沿触发模式，按下和松开按键都会触发一次，接开关型可以用此种模式</source>
        <translation>Low level: types for as long as the key is held, like a computer keyboard (the default)
Falling edge: types once however long the key is held; for foot switches and the like
Both edges: types once on press and once on release; for switches</translation>
    </message>
    <message>
        <source>红外码(按遥控器输入) </source>
        <translation>IR code (press the remote) </translation>
    </message>
    <message>
        <source>设置键值</source>
        <translation>Set</translation>
    </message>
    <message>
        <source>读取键值</source>
        <translation>Read</translation>
    </message>
    <message>
        <source>清空配置</source>
        <translation>Set Default</translation>
    </message>
    <message>
        <source>键盘</source>
        <translation>Keyboard</translation>
    </message>
    <message>
        <source>多媒体/消费电子</source>
        <translation>Multimedia</translation>
    </message>
    <message>
        <source>鼠标</source>
        <translation>Mouse</translation>
    </message>
    <message>
        <source>绝对坐标鼠标</source>
        <translation>Absolute mouse</translation>
    </message>
    <message>
        <source>字符串（多键）</source>
        <translation>String</translation>
    </message>
    <message>
        <source>游戏杆</source>
        <translation>Joystick</translation>
    </message>
    <message>
        <source>电脑软件操作</source>
        <translation>PC KM</translation>
    </message>
    <message>
        <source>技术支持</source>
        <translation>Support</translation>
    </message>
    <message>
        <source>其他设置</source>
        <translation>Other</translation>
    </message>
    <message>
        <source>批量设置</source>
        <translation>Batch</translation>
    </message>
    <message>
        <source>按键设置（支持所有按键）</source>
        <translation>Key (any key)</translation>
    </message>
    <message>
        <source>数字/字母/符号</source>
        <translation>alphanumeric</translation>
    </message>
    <message>
        <source>组合键</source>
        <translation>Modifiers</translation>
    </message>
    <message>
        <source>特殊按键</source>
        <translation>Special keys</translation>
    </message>
    <message>
        <source>无</source>
        <translation>none</translation>
    </message>
    <message>
        <source>回车</source>
        <translation>Enter</translation>
    </message>
    <message>
        <source>空格</source>
        <translation>Space</translation>
    </message>
    <message>
        <source>上一页</source>
        <translation>Page up</translation>
    </message>
    <message>
        <source>下一页</source>
        <translation>Page down</translation>
    </message>
    <message>
        <source>左</source>
        <translation>Left</translation>
    </message>
    <message>
        <source>右</source>
        <translation>Right</translation>
    </message>
    <message>
        <source>上</source>
        <translation>Up</translation>
    </message>
    <message>
        <source>下</source>
        <translation>Down</translation>
    </message>
    <message>
        <source>按键HID码</source>
        <translation>HID Code</translation>
    </message>
    <message>
        <source>可手动输入HID码实现任意按键</source>
        <translation>Type a HID code by hand for any key</translation>
    </message>
    <message>
        <source>静音</source>
        <translation>Mute</translation>
    </message>
    <message>
        <source>音量减 </source>
        <translation>Vol- </translation>
    </message>
    <message>
        <source>音量加 </source>
        <translation>Vol+ </translation>
    </message>
    <message>
        <source>下一首 </source>
        <translation>Next </translation>
    </message>
    <message>
        <source>上一首 </source>
        <translation>Previous </translation>
    </message>
    <message>
        <source>停止 </source>
        <translation>Stop </translation>
    </message>
    <message>
        <source>暂停/播放  </source>
        <translation>Play/Pause  </translation>
    </message>
    <message>
        <source>快进</source>
        <translation>Forward</translation>
    </message>
    <message>
        <source>快退</source>
        <translation>Backward</translation>
    </message>
    <message>
        <source>sleep睡眠</source>
        <translation>Sleep</translation>
    </message>
    <message>
        <source>POWEROFF关机</source>
        <translation>Power off</translation>
    </message>
    <message>
        <source>安卓HOME</source>
        <translation>Android HOME</translation>
    </message>
    <message>
        <source>安卓MENU</source>
        <translation>Android MENU</translation>
    </message>
    <message>
        <source>安卓BACK</source>
        <translation>Android BACK</translation>
    </message>
    <message>
        <source>计算器</source>
        <translation>Calculator</translation>
    </message>
    <message>
        <source>自定义</source>
        <translation>Custom</translation>
    </message>
    <message>
        <source>按键</source>
        <translation>Button</translation>
    </message>
    <message>
        <source>左键</source>
        <translation>Left</translation>
    </message>
    <message>
        <source>中键</source>
        <translation>Middle</translation>
    </message>
    <message>
        <source>右键</source>
        <translation>Right</translation>
    </message>
    <message>
        <source>移动</source>
        <translation>Move</translation>
    </message>
    <message>
        <source>上移</source>
        <translation>up</translation>
    </message>
    <message>
        <source>下移</source>
        <translation>down</translation>
    </message>
    <message>
        <source>左移</source>
        <translation>left</translation>
    </message>
    <message>
        <source>右移</source>
        <translation>right</translation>
    </message>
    <message>
        <source>上滚</source>
        <translation>wheel up</translation>
    </message>
    <message>
        <source>下滚</source>
        <translation>wheel down</translation>
    </message>
    <message>
        <source>相对移动</source>
        <translation>Relative move</translation>
    </message>
    <message>
        <source>滚轮</source>
        <translation>Wheel</translation>
    </message>
    <message>
        <source>绝对坐标</source>
        <translation>Absolute position</translation>
    </message>
    <message>
        <source>移动到</source>
        <translation>Move to</translation>
    </message>
    <message>
        <source>绝对坐标 X</source>
        <translation>Absolute position X</translation>
    </message>
    <message>
        <source>绝对坐标 Y</source>
        <translation>Absolute position Y</translation>
    </message>
    <message>
        <source>点选</source>
        <translation>Pick</translation>
    </message>
    <message>
        <source>屏幕分辨率 </source>
        <translation>Screen size </translation>
    </message>
    <message>
        <source>屏幕宽度</source>
        <translation>Screen width</translation>
    </message>
    <message>
        <source>屏幕高度</source>
        <translation>Screen height</translation>
    </message>
    <message>
        <source>(多键 )</source>
        <translation>(keys)</translation>
    </message>
    <message>
        <source> \n表示回车符 </source>
        <translation> \n is the Enter key </translation>
    </message>
    <message>
        <source> \x表示十六进制HID码， 如F4写成\x3D</source>
        <translation> \x is a hex HID code, F4 is \x3D</translation>
    </message>
    <message>
        <source>回车前加延时(单位0.1秒)   </source>
        <translation>Delay before Enter (0.1 s)   </translation>
    </message>
    <message>
        <source>设置</source>
        <translation>Set</translation>
    </message>
    <message>
        <source>按钮</source>
        <translation>Button </translation>
    </message>
    <message>
        <source>打开控制面板游戏控制器测试  </source>
        <translation>Open the joystick test  </translation>
    </message>
    <message>
        <source>此页功能使用的是软件模拟 需本软件运行配合</source>
        <translation>This page acts through this tool: keep it running</translation>
    </message>
    <message>
        <source>添加操作 (*复杂操作建议自行写脚本或程序然后运行调用)</source>
        <translation>Add operation (for complex work, write a script or program and run that)</translation>
    </message>
    <message>
        <source>电脑操作</source>
        <translation>Operation</translation>
    </message>
    <message>
        <source>参数</source>
        <translation>Parameter</translation>
    </message>
    <message>
        <source>延时 </source>
        <translation>Delay </translation>
    </message>
    <message>
        <source>毫秒</source>
        <translation>ms</translation>
    </message>
    <message>
        <source>添加</source>
        <translation>Add</translation>
    </message>
    <message>
        <source>操作列表</source>
        <translation>Operations</translation>
    </message>
    <message>
        <source>文件加载</source>
        <translation>Load</translation>
    </message>
    <message>
        <source>另存文件</source>
        <translation>Save as</translation>
    </message>
    <message>
        <source>清空所有</source>
        <translation>Clear all</translation>
    </message>
    <message>
        <source>删除操作</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>演示执行</source>
        <translation>Try it</translation>
    </message>
    <message>
        <source>键盘鼠标解决方案</source>
        <translation>Keyboard and mouse solutions</translation>
    </message>
    <message>
        <source>此设备内含鼠标键盘芯片，通过GPIO输入引脚触发模拟键盘按下</source>
        <translation>This device holds a keyboard and mouse chip; its GPIO input pins trigger key presses</translation>
    </message>
    <message>
        <source>设置N秒内不响应按键</source>
        <translation>Ignore keys for N seconds</translation>
    </message>
    <message>
        <source>请先单独设置每个引脚，然后再点批量设置</source>
        <translation>Set each pin on its own first, then click Batch</translation>
    </message>
</context>
<context>
    <name>pinkeys::TForm2</name>
    <message>
        <source>是否截图该区域？</source>
        <translation>Capture this region?</translation>
    </message>
    <message>
        <source>信息</source>
        <translation>Information</translation>
    </message>
</context>
<context>
    <name>pinkeys::TrayResidence</name>
    <message>
        <source>桌面没有系统托盘，窗口最小化到任务栏</source>
        <translation>The desktop has no system tray: the window minimises to the taskbar</translation>
    </message>
    <message>
        <source>解锁密码设置已损坏，请用 pinkeys --set-unlock-password 重新设置</source>
        <translation>The unlock password setting is damaged; set it again with pinkeys --set-unlock-password</translation>
    </message>
    <message>
        <source>密码不正确</source>
        <translation>Wrong password</translation>
    </message>
</context>
</TS>
